// The coin burst of the end panels: showing its scene object pops `numberOfCoins` coins out
// one after another around the start point over `TimeSpwaning` seconds; each scatters for a
// second, then jumps to the end point (the coin counter) while shrinking. Decoration only:
// the panels change the coin total. Switches itself off when the burst is over.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace denim {

class RectTransform;

class CoinsCollectSpawner : public Component {
 public:
  static Ref<CoinsCollectSpawner> instance;

  Ref<RectTransform> pointStart;  // its local position is used
  Ref<RectTransform> pointEnd;    // its world position is used
  Ref<Transform> parent;
  int32_t numberOfCoins = 10;
  float TimeSpwaning = 1;          // seconds over which the coins appear
  float TimeFlying = 1;            // seconds of each coin's jump
  float SpawnDistance = 0;         // largest scatter along x and along y
  bool RandSpeed = false;          // a random spin speed per coin
  float speedOfCoinRotation = 15;  // degrees per second
  float JumpPower = 0.1f;          // height of the jump arc
  int32_t numberOfJumps = 1;
  Template coin;  // carries Spawner
  Vec3 posStart{0, 0, 0};
  int32_t coinCounter = 0;
  float outCounter = 0;

  void Awake() override;
  void OnEnable() override;

  void SpawnCoins();
  void Transform_pickup();

 private:
  Sequence SwitchOffAfterBurst();
};

}  // namespace denim
