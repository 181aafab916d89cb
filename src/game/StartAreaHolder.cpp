/*
 * Picks a random sticker picture at start and gives its index to the level; the other methods swap
 * a colour or material on request.
 */
#include "game/StartAreaHolder.h"

#include "game/LevelManager.h"
#include "platform/Random.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace denim {

void StartAreaHolder::Start() {
  if (denimSprites.empty()) throw ContentError("denimSprites is empty");
  const int r = Random::Range(0, static_cast<int>(denimSprites.size()));
  denimSprite->sprite = denimSprites[static_cast<size_t>(r)];
  // The index itself serves as the id, so reordering denimSprites changes which sticker is
  // reported.
  LevelManager::instance->SetSelectedDenimID(r);
}

void StartAreaHolder::ChangeJeansColor(Color value) {
  jeansColorSprites->color = value;
}

void StartAreaHolder::ChangeCharcterBody(MaterialPtr value) {
  modelBody->material = std::move(value);
}

void StartAreaHolder::ChangeCharcterJeans(MaterialPtr value) {
  modelJeans->material = std::move(value);
}

}  // namespace denim
