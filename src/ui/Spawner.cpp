/*
 * Flies a single coin of the burst. Start copies the settings from CoinsCollectSpawner::instance,
 * which must be set by then, begins the endless spin and schedules transform_pickup one second
 * later. The jump, the shrinking and the wait for the landing call all take Time2, so the counter
 * steps as the coin arrives.
 */
#include "ui/Spawner.h"

#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/Tweens.h"
#include "platform/World.h"
#include "platform/services/Vibration.h"
#include "ui/CoinCounter.h"
#include "ui/CoinsCollectSpawner.h"

namespace denim {

void Spawner::Start() {
  const CoinsCollectSpawner& burst = *CoinsCollectSpawner::instance;
  speed = burst.speedOfCoinRotation;
  JumpPower = burst.JumpPower;
  numberOfJumps = burst.numberOfJumps;
  if (burst.RandSpeed) speed = Random::Range(burst.speedOfCoinRotation, -burst.speedOfCoinRotation);
  StartSequence(Spin());
  // Fixed here: a coin already out does not follow an end point that moves afterwards.
  PointEnd = burst.pointEnd->transform()->Position();
  Time2 = burst.TimeFlying;
  counter = Ref<CoinCounter>(CoinCounter::Near(burst.pointEnd->transform()));
  Invoke(
      "transform_pickup", [this] { transform_pickup(); }, 1);
}

Sequence Spawner::Spin() {
  for (;;) {
    euler = transform()->LocalEulerAngles();
    euler.z += speed * Time::deltaTime();
    co_await EndOfFrame{};
    transform()->SetLocalEulerAngles(euler);
  }
}

void Spawner::transform_pickup() {
  Tweens::Jump(transform(), PointEnd, JumpPower, numberOfJumps, Time2);
  Tweens::Scale(transform(), Vec3(0), Time2);
  Vibration::Vibrate(25);
  if (counter) {
    Invoke(
        "Landed",
        [this] {
          // Tested again, since the counter may be gone by the end of the jump.
          if (counter) counter->CoinLanded();
        },
        Time2);
  }
}

}  // namespace denim
