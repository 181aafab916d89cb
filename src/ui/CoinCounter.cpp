/*
 * Steps the shown total up while a coin burst lands. Near and OfBurst find the counter from the
 * burst's end point; Expect then records the starting total and the size of the burst, and each
 * counted CoinLanded pushes Shown() to UIManager. Landings before the first Expect are ignored,
 * since coins_ is still 0.
 */
#include "ui/CoinCounter.h"

#include <algorithm>

#include "platform/RectTransform.h"
#include "platform/Tweens.h"
#include "platform/World.h"
#include "ui/CoinsCollectSpawner.h"
#include "ui/UIManager.h"

namespace denim {

CoinCounter* CoinCounter::Near(Transform* end) {
  for (Transform* t = end; t; t = t->Parent()) {
    if (auto* c = t->gameObject()->GetComponent<CoinCounter>()) return c;
  }
  return nullptr;
}

CoinCounter* CoinCounter::OfBurst(SceneObject* burst) {
  auto* spawner = burst ? burst->GetComponent<CoinsCollectSpawner>() : nullptr;
  if (!spawner || !spawner->pointEnd) return nullptr;
  return Near(spawner->pointEnd->transform());
}

void CoinCounter::Expect(int32_t amount, int32_t coins) {
  // Read once, before the first landing: UpdateCoinsText overwrites currentCoinsAmount at every
  // step.
  from_ = UIManager::instance ? UIManager::instance->currentCoinsAmount : 0;
  amount_ = amount;
  coins_ = std::max(coins, 1);
  landed_ = 0;
}

int32_t CoinCounter::Share(int32_t landed) const {
  if (coins_ <= 0) return 0;
  // Multiplying first, in 64 bits, keeps the end exact: 25 coins in 10 landings add 2, 5, 7 and at
  // last 25.
  return static_cast<int32_t>(static_cast<int64_t>(amount_) * landed / coins_);
}

void CoinCounter::CoinLanded() {
  // Coins of a burst nobody announced, or more than announced, leave the total as it is.
  if (landed_ >= coins_) return;
  landed_ += 1;
  if (UIManager::instance) UIManager::instance->UpdateCoinsText(Shown());
  transform()->localScale = Vec3(bumpScale, bumpScale, 1);
  Tweens::Scale(transform(), Vec3(1), bumpSeconds);
}

}  // namespace denim
