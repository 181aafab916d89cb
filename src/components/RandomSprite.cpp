/*
 * Draws before it touches the renderer, so an empty array throws and the old sprite stays.
 */
#include "components/RandomSprite.h"

#include "components/RandomPick.h"
#include "platform/render/SpriteRenderer.h"

namespace denim {

void RandomSprite::OnEnable() {
  const SpritePtr& choice = PickOne(images, "images");
  image.Live()->sprite = choice;
}

}  // namespace denim
