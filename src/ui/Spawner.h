// One coin of the coin burst: spins all its life, and a second after its first frame jumps
// to the burst's end point while shrinking away, with a short buzz.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class CoinCounter;

class Spawner : public Component {
 public:
  float speed = 15;  // degrees per second
  float Time2 = 0;   // seconds of the jump
  float JumpPower = 0.1f;
  int32_t numberOfJumps = 1;
  Vec3 PointEnd{0, 0, 0};  // world position
  Vec3 euler{0, 0, 0};
  Ref<CoinCounter> counter;  // at the end point, if there is one: told when the coin lands

  void Start() override;
  void transform_pickup();

 private:
  Sequence Spin();
};

}  // namespace denim
