/*
 * Moves an existing particle system from one of two lists and plays it, creating nothing.
 * PlayRandom draws both the burst and its spot, while PlayAt takes the index and position from the
 * caller.
 */
#include "audio/EmojiParticles_Manager.h"

#include <string>

#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/Singleton.h"
#include "platform/render/ParticleSystem.h"

namespace denim {

Ref<EmojiParticles_Manager> EmojiParticles_Manager::instance;

void EmojiParticles_Manager::Awake() {
  RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate);
}

// The list argument only names the list in error messages.
void EmojiParticles_Manager::PlayRandom(const std::vector<Ref<ParticleSystem>>& bursts,
                                        const char* list) {
  if (bursts.empty()) throw ContentError(std::string(list) + " is empty");
  const int a = Random::Range(0, static_cast<int>(bursts.size()));
  ParticleSystem* burst = bursts[static_cast<size_t>(a)].Live();
  auto* rect = burst->GetComponent<RectTransform>();
  if (!rect) throw ContentError(std::string(list) + " burst has no UI rectangle");
  // Whole units with the upper end left out: x runs from -350 to 349 and y from -400 to 499,
  // relative to the rectangle's anchor.
  const int x = Random::Range(-350, 350);
  const int y = Random::Range(-400, 500);
  rect->anchoredPosition = Vec2(static_cast<float>(x), static_cast<float>(y));
  burst->Play();
}

void EmojiParticles_Manager::PlayAt(const std::vector<Ref<ParticleSystem>>& bursts, int id,
                                    Vec3 pos) {
  // Checked before the cast to size_t, which would turn a negative id into a huge index.
  if (id < 0 || id >= static_cast<int>(bursts.size())) {
    throw ContentError("no emoji burst " + std::to_string(id));
  }
  ParticleSystem* burst = bursts[static_cast<size_t>(id)].Live();
  burst->transform()->SetPosition(pos);
  burst->Play();
}

}  // namespace denim
