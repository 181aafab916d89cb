/*
 * Enabling the object starts a burst in which each coin schedules the next until `coinCounter`
 * runs out. Beside that chain, a timed sequence switches the object off, so enabling it again
 * starts a fresh burst.
 */
#include "ui/CoinsCollectSpawner.h"

#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/Singleton.h"
#include "platform/Tweens.h"

namespace denim {

Ref<CoinsCollectSpawner> CoinsCollectSpawner::instance;

void CoinsCollectSpawner::Awake() {
  RegisterSingleton(instance, this, SingletonRule::KeepFirst);
}

void CoinsCollectSpawner::OnEnable() {
  SpawnCoins();
}

void CoinsCollectSpawner::SpawnCoins() {
  coinCounter = numberOfCoins;
  // Stays at the full number while `coinCounter` falls, which keeps the gap between coins even.
  outCounter = static_cast<float>(numberOfCoins);
  posStart = pointStart->transform()->localPosition;
  Transform_pickup();
  StartSequence(SwitchOffAfterBurst());
}

void CoinsCollectSpawner::Transform_pickup() {
  const Vec3 start = pointStart->transform()->localPosition;
  SceneObject* c = Instantiate(coin, nullptr);
  if (!c) throw ContentError("the coin template made nothing");
  c->transform()->SetPosition(start);
  c->transform()->localRotation = Quat(1, 0, 0, 0);
  c->transform()->SetParent(parent.Get());
  c->transform()->localScale = Vec3(1);
  // Overrides the position set before parenting: the coin ends up at posStart in the parent's
  // space.
  c->transform()->localPosition = posStart;
  const Vec3 scatter(Random::Range(-SpawnDistance, SpawnDistance),
                     Random::Range(-SpawnDistance, SpawnDistance), 0);
  // The path is in the parent's space; the tween moves world positions.
  Transform* space = parent.Get();
  auto world = [space](Vec3 local) { return space ? space->TransformPoint(local) : local; };
  Tweens::MovePath(c->transform(), {world(start), world(start + scatter)}, 1);
  coinCounter -= 1;
  if (coinCounter > 0) {
    // With the defaults the gap is 1 / 10 = 0.1 s, so the ten coins appear from 0 to 0.9 s.
    Invoke(
        "Transform_pickup", [this] { Transform_pickup(); }, TimeSpwaning / outCounter);
  }
}

Sequence CoinsCollectSpawner::SwitchOffAfterBurst() {
  co_await Seconds{TimeSpwaning + TimeFlying + 0.5f};
  gameObject()->SetActive(false);
}

}  // namespace denim
