// Bursts an emoji particle effect at a random spot of the overlay to cheer the player on.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class ParticleSystem;

class EmojiParticles_Manager : public Component {
 public:
  static Ref<EmojiParticles_Manager> instance;

  std::vector<Ref<ParticleSystem>> goodEmojiParticles;  // each on a UI rectangle
  std::vector<Ref<ParticleSystem>> badEmojiParticles;

  void Awake() override;

  void PlayRandomGoodParticles() { PlayRandom(goodEmojiParticles, "goodEmojiParticles"); }
  void PlayRandomBadParticles() { PlayRandom(badEmojiParticles, "badEmojiParticles"); }
  void PlayGoodParticles(int id, Vec3 pos) { PlayAt(goodEmojiParticles, id, pos); }
  void PlayBadParticles(int id, Vec3 pos) { PlayAt(badEmojiParticles, id, pos); }

 private:
  static void PlayRandom(const std::vector<Ref<ParticleSystem>>& bursts, const char* list);
  static void PlayAt(const std::vector<Ref<ParticleSystem>>& bursts, int id, Vec3 pos);
};

}  // namespace denim
