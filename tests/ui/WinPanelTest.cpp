// The win panel's count-up, labels and clamps, its own interstitial counter and coins; the
// slider indicator; the coin burst's spacing, single coin and buzzes.
#include "ui/WinPanel.h"

#include <gtest/gtest.h>

#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/services/RecordingAdSdk.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameFixture.h"
#include "ui/CoinsCollectSpawner.h"
#include "ui/FortuneWheelSliderImage.h"
#include "ui/Spawner.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameFixture;

// Runs the win panel in a loaded game against a recording ad SDK, so a test decides when ads are
// ready and when a reward arrives.
class WinPanelTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Installed before LoadGame so that the game already meets the recorder while it starts.
    AdSdk::SetCurrent(&sdk);
    sdk.Attach(world);
    // Both counters are static and outlive a test, so they are zeroed to keep the results
    // independent of test order.
    WinPanel::count = 0;
    ScreenShareEndPanel::count = 0;
    LoadGame();
    sdk.CompleteInitialization();
    Frames(1);
  }
  void TearDown() override {
    // The SDK is a member of this fixture, so the global pointer is cleared before that member is
    // destroyed.
    AdSdk::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  // The win-panel ending with `progress`, up to the panel's first counting frame.
  WinPanel& Ending(float progress) {
    UIManager::instance->LevelCompleted(progress);
    Seconds(1.5);
    Frames(2);
    return *UIManager::instance->winPanel;
  }

  RecordingAdSdk sdk;
};

TEST_F(WinPanelTest, CountsUpToTheTruncatedPercentageAndPaysIt) {
  // 0.579 is 57.9 percent, cut to 57 for the labels and the coins, while the slider keeps the
  // untruncated fraction.
  WinPanel& w = Ending(0.579f);
  EXPECT_EQ(w.earnedCoinsText->text, "57");
  EXPECT_EQ(w.isEnouphText->text, "57 is enough");
  Seconds(1.6);
  EXPECT_EQ(w.progressText->text, "57%");
  EXPECT_NEAR(w.progresssSlider->fillAmount, 0.579f, 1e-4);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 2) << "raised when the level was completed";
  w.OnNextLevelButtonPressed();
  EXPECT_FALSE(w.nextLevelButtonsHolder->activeSelf());
  EXPECT_TRUE(w.collectCoins->activeSelf());
  Seconds(2.6);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 57);
  // Leaving the panel pays the coins but must not raise the level a second time.
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 2);
}

TEST_F(WinPanelTest, ClampsTheFractionAndStaysAtZeroForZero) {
  WinPanel& over = Ending(1.3f);
  EXPECT_EQ(over.earnedCoinsText->text, "100");
  Seconds(2);
  EXPECT_EQ(over.progressText->text, "100%");
  // Switched off so that the second ending can open the same panel afresh.
  UIManager::instance->winPanel->gameObject()->SetActive(false);
  WinPanel& zero = Ending(-0.2f);
  EXPECT_EQ(zero.earnedCoinsText->text, "0");
  EXPECT_EQ(zero.isEnouphText->text, "0 is enough");
  // Checked on every frame, since a brief jump away from zero would be missed by looking only at
  // the end.
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    EXPECT_EQ(zero.progressText->text, "0%");
    EXPECT_EQ(zero.progresssSlider->fillAmount, 0);
  }
}

TEST_F(WinPanelTest, ALongFrameShowsTheFinalTextAfterTheFirstCountingFrame) {
  WinPanel& w = *UIManager::instance->winPanel;
  w.gameObject()->SetActive(true);
  w.SetProgreesVale(80);
  world.Step(1.0 / 60);  // the wait of one frame
  world.Step(2.0);       // clamped to 1/3 s by the frame; f still reaches 1 soon
  // The loop stops as soon as the text is final and gives up after six frames, so a stuck count
  // fails the test instead of hanging it.
  for (int i = 0; i < 6 && w.progressText->text != "80%"; ++i) world.Step(2.0);
  EXPECT_EQ(w.progressText->text, "80%");
}

TEST_F(WinPanelTest, EveryThirdPressAsksForAnInterstitialApartFromTheSharePanelsCounter) {
  // The ad is ready from the start, so only the press counter decides whether one is shown.
  sdk.SetReady(AdFormat::Interstitial, AdsManager::ins->Android_Inter, true);
  // If the two panels shared a counter, starting at 2 would bring the ad on the first press; the
  // value must also still be 2 at the end.
  ScreenShareEndPanel::count = 2;
  for (int press = 1; press <= 3; ++press) {
    // The panel is fetched anew on each pass, because a reference from before a scene reload would
    // no longer be valid.
    WinPanel& w = Ending(0.5f);
    w.OnNextLevelButtonPressed();
    // The counter reads 1, 2, then 0, wrapping on the press that asks for the ad.
    EXPECT_EQ(WinPanel::count, press % 3);
    Seconds(3.2);
  }
  EXPECT_EQ(sdk.CallsNamed("show").size(), 1u);
  EXPECT_EQ(ScreenShareEndPanel::count, 2);
}

TEST_F(WinPanelTest, DoubleCoinsGoThroughTheSharePanelAndPayThreeHundred) {
  WinPanel& w = Ending(0.4f);
  sdk.SetReady(AdFormat::Rewarded, AdsManager::ins->Android_rewarded, true);
  w.OnDoubleCoinsButtonPressed();
  // The reward type is noted when the button is pressed, before the SDK reports any reward.
  EXPECT_EQ(AdsManager::ins->rewardType, RewardTypes::doublecoins);
  sdk.ReportReward(AdFormat::Rewarded, AdsManager::ins->Android_rewarded);
  Seconds(2.7);
  // The total is exactly 300, so the 40 coins of this ending are not paid on top.
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 300);
}

TEST(FortuneWheelSliderImageTest, MovesAcrossItsRangeClamped) {
  World world;
  SceneObject* o = world.CreateObject("Indicator");
  auto* rect = o->AddComponent<RectTransform>();
  rect->SetAnchoredPosition({3, 42});
  auto* slider = o->AddComponent<FortuneWheelSliderImage>();
  slider->rectTransform = rect;
  // The value is clamped to 0 to 1 and mapped to (value - 0.5) * 350: 0.25 gives -87.5, and 1.7
  // counts as 1 and gives 175. The y of 42 must survive every move.
  const std::pair<float, float> cases[] = {{0.5f, 0}, {1.7f, 175}, {-1, -175}, {0.25f, -87.5f}};
  for (const auto& [value, x] : cases) {
    slider->OnWheelSliderValueChanged(value);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, x) << value;
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 42);
  }
}

// A burst of the game scene's share panel, with its authored numbers replaced.
class CoinBurstTest : public GameFixture {
 protected:
  // The numbers are written while the coin holder is still inactive, because activating it starts
  // the burst. The share panel gets one active frame first, before its holder is looked up through
  // the static instance.
  CoinsCollectSpawner& Burst(int coins, float spawning, float distance = 0) {
    LoadGame();
    SceneObject* share = Find("ShareEndPanel");
    share->SetActive(true);
    Frames(1);
    SceneObject* holder = ScreenShareEndPanel::ins->collectCoins.Get();
    auto* burst = holder->GetComponent<CoinsCollectSpawner>();
    burst->numberOfCoins = coins;
    burst->TimeSpwaning = spawning;
    burst->SpawnDistance = distance;
    startVibrations = Vibrations().size();
    holder->SetActive(true);
    return *burst;
  }
  std::vector<double> CoinTimes() {
    // A coin's buzz comes one second after it was made.
    std::vector<double> out;
    for (const Json& e : Trace::Events("vibrate")) {
      // The 25 ms length tells coin buzzes from other vibrations, such as the 100 ms one for
      // progress.
      if (e["ms"] == 25) out.push_back(e["t"].get<double>() - 1.0);
    }
    return out;
  }
  size_t startVibrations = 0;
};

TEST_F(CoinBurstTest, CoinsAreEvenlySpacedOverTheSpawningTime) {
  CoinsCollectSpawner& b = Burst(5, 2);
  const double start = world.time;
  Seconds(4);
  std::vector<double> times = CoinTimes();
  ASSERT_EQ(times.size(), 5u);
  for (size_t i = 0; i < times.size(); ++i) {
    // Five coins over 2 s are 0.4 s apart, at 0, 0.4, 0.8, 1.2 and 1.6 s, with a tolerance of one
    // and a half frames. The last buzz comes at about 2.6 s, well inside the 4 s wait.
    EXPECT_NEAR(times[i] - start, 0.4 * static_cast<double>(i), 1.5 / 60) << i;
  }
  EXPECT_EQ(b.coinCounter, 0);
  EXPECT_FALSE(b.gameObject()->activeSelf()) << "the burst switches itself off";
}

TEST_F(CoinBurstTest, NoneOrOneCoinGivesOneCoinAndNoScheduledCall) {
  for (int coins : {1, 0, -3}) {
    CoinsCollectSpawner& b = Burst(coins, 1);
    // The single coin comes from the activation itself, so no repeat may be pending even for a
    // zero or negative count.
    EXPECT_FALSE(b.IsInvoking("Transform_pickup")) << coins;
    Seconds(2);
    EXPECT_EQ(CoinTimes().size(), 1u) << coins;
    // Restarts the recording, since each pass expects exactly one coin event.
    Trace::CaptureToMemory();
    b.gameObject()->SetActive(false);
  }
}

TEST_F(CoinBurstTest, WithoutScatterACoinStaysOnItsStartForTheFirstSecond) {
  CoinsCollectSpawner& b = Burst(1, 1, 0);
  Frames(1);
  Spawner* coin = b.parent->gameObject()->GetComponentInChildren<Spawner>();
  ASSERT_NE(coin, nullptr);
  // The start is given in the parent's space and is converted to world space to match Position().
  const Vec3 start = b.parent->TransformPoint(b.posStart);
  // Stops just short of one second, while the coin should still be at rest.
  Seconds(0.9);
  const Vec3 at = coin->transform()->Position();
  EXPECT_NEAR(at.x, start.x, 1e-3);
  EXPECT_NEAR(at.y, start.y, 1e-3);
}

}  // namespace
}  // namespace denim
