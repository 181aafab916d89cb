// The coin burst as the game scene authors it, on its way to the coin counter: every coin
// lands there while shown, and the counter counts up to the new total as they land, while
// the store gets the coins once, when the panel pays them.
#include <gtest/gtest.h>

#include <string>

#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameFixture.h"
#include "ui/CoinsCollectSpawner.h"
#include "ui/Spawner.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

namespace denim {
namespace {

using test::GameFixture;

class CoinsLand : public GameFixture {
 protected:
  struct Seen {
    Ref<Spawner> coin;
    Vec3 last{0};
    bool hiddenAway = false;  // hidden or removed while away from the counter
    bool reached = false;     // shown on the counter
  };

  // Steps `seconds`, following every coin of `burst` and the counter's text each frame.
  void Follow(CoinsCollectSpawner& burst, double seconds) {
    const Vec3 end = burst.pointEnd->transform()->Position();
    Transform* coinParent = burst.parent.Get();
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      Frames(1);
      for (Spawner* s : coinParent->gameObject()->GetComponentsInChildren<Spawner>(true)) {
        bool known = false;
        for (const Seen& seen : coins) known = known || seen.coin == s;
        if (!known) coins.push_back(Seen{Ref<Spawner>(s), s->transform()->Position()});
      }
      for (Seen& seen : coins) {
        const bool away = glm::distance(seen.last, end) > 2;
        if (!seen.coin) {
          if (away) seen.hiddenAway = true;
          continue;
        }
        const bool shownNow = seen.coin->gameObject()->activeInHierarchy();
        if (!shownNow && away) seen.hiddenAway = true;
        seen.last = seen.coin->transform()->Position();
        if (shownNow && glm::distance(seen.last, end) <= 2) seen.reached = true;
      }
      const std::string text = CoinsText();
      if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
  }
  std::string CoinsText() { return UIManager::instance->coinsText[0]->text; }

  std::vector<Seen> coins;
  std::vector<std::string> shown;
};

TEST_F(CoinsLand, EveryCoinReachesTheCounterWhichCountsUpAsTheyLand) {
  Prefs::SetInt("coinSaveId", 40);
  LoadGame();
  ASSERT_EQ(CoinsText(), "40");
  struct Case {
    const char* ending;
    int32_t pays;
  };
  for (const Case& c : {Case{"share", 57}, Case{"win", 120}}) {
    SCOPED_TRACE(c.ending);
    coins.clear();
    shown.clear();
    const int32_t before = Prefs::GetInt("coinSaveId", 0);
    const size_t storeWrites = Count("store");
    CoinsCollectSpawner* burst = nullptr;
    if (std::string(c.ending) == "share") {
      UIManager::instance->screenShareEndPanel->SetActive(true);
      Frames(1);
      ScreenShareEndPanel& p = *ScreenShareEndPanel::ins;
      p.SetCoinsValueText(c.pays);
      p.OnNextLevelButtonPressed();
      burst = p.collectCoins->GetComponent<CoinsCollectSpawner>();
    } else {
      WinPanel& w = *UIManager::instance->winPanel;
      w.gameObject()->SetActive(true);
      Frames(1);
      w.earnedValue = c.pays;
      w.OnNextLevelButtonPressed();
      burst = w.collectCoins->GetComponent<CoinsCollectSpawner>();
    }
    // Up to the fade to white at 2.5 s, which ends in the reload.
    Follow(*burst, 2.5);
    ASSERT_EQ(coins.size(), static_cast<size_t>(burst->numberOfCoins));
    for (size_t i = 0; i < coins.size(); ++i) {
      const Seen& seen = coins[i];
      EXPECT_FALSE(seen.hiddenAway)
          << "coin " << i << " vanished at " << seen.last.x << "," << seen.last.y;
      EXPECT_TRUE(seen.reached) << "coin " << i << " never reached the counter";
    }
    // From the old total to the new one, one step a landing, never down.
    ASSERT_EQ(shown.size(), static_cast<size_t>(burst->numberOfCoins) + 1) << shown.back();
    EXPECT_EQ(shown.front(), std::to_string(before));
    EXPECT_EQ(shown.back(), std::to_string(before + c.pays));
    for (size_t i = 1; i < shown.size(); ++i)
      EXPECT_LT(std::stoi(shown[i - 1]), std::stoi(shown[i]));
    // The store has the coins once, from the panel.
    EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), before + c.pays);
    size_t coinWrites = 0;
    const std::vector<Json> writes = Trace::Events("store");
    for (size_t i = storeWrites; i < writes.size(); ++i)
      coinWrites += writes[i].value("key", "") == "coinSaveId";
    EXPECT_EQ(coinWrites, 1u);
    // Stay clear of the reload the panels started.
    Seconds(1);
    LoadGame();
  }
}

}  // namespace
}  // namespace denim
