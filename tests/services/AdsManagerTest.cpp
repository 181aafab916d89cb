// The ad manager in the game scene, against the recording SDK: start-up, the load back-off,
// reloads after display failures and dismissals, the payouts of every reward type, and the
// manager that outlives the level reloads.
#include "services/AdsManager.h"

#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/Prefs.h"
#include "platform/services/RecordingAdSdk.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

using test::GameFixture;

// Drives the ad manager through a recording SDK: a test reports an outcome such as a failed load,
// steps frames or seconds, then checks the recorded calls, the log lines, the manager's own fields
// and the saved prefs. The recorder is made current before the game scene loads, so the start-up
// calls land in it. All tests but the start-up one begin with Ready, which clears the recorded
// calls. Loads therefore counts from there, while LogCount reads the trace, which Ready leaves
// alone.
class AdsManagerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    AdSdk::SetCurrent(&sdk);
    sdk.Attach(world);
    // The counter is static and outlives a test, so a value left by an earlier test would shift
    // which press asks for an interstitial.
    ScreenShareEndPanel::count = 0;
  }
  void TearDown() override {
    // The recorder is a member of the test object, so the global pointer to it has to be dropped
    // before that object dies.
    AdSdk::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  // The scene with an initialised SDK, its start-up loads done and recorded calls cleared.
  AdsManager& Ready() {
    LoadGame();
    sdk.CompleteInitialization();
    Frames(1);
    // Cleared only after the frame, so the two start-up loads stay out of the totals that later
    // checks compare.
    sdk.ClearCalls();
    return *AdsManager::ins;
  }
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    for (const Json& e : Trace::Events("log")) out.push_back(e["text"]);
    return out;
  }
  size_t LogCount(const std::string& text) {
    const auto logs = Logs();
    return static_cast<size_t>(std::count(logs.begin(), logs.end(), text));
  }
  size_t Loads(AdFormat format) {
    size_t n = 0;
    for (const auto& c : sdk.CallsNamed("load")) n += c.format == format;
    return n;
  }

  RecordingAdSdk sdk;
};

TEST_F(AdsManagerTest, StartsTheSdkThenLoadsBothFormatsAndShowsTheBanner) {
  LoadGame();
  std::vector<std::string> names;
  for (const auto& c : sdk.Calls()) names.push_back(c.name);
  // Until the SDK reports that it is initialised, the manager may set the key and start it but
  // must not load anything.
  EXPECT_EQ(names, (std::vector<std::string>{"setKey", "init"}));
  sdk.CompleteInitialization();
  Frames(1);
  names.clear();
  for (const auto& c : sdk.Calls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"setKey", "init", "load", "load", "create",
                                             "setBackground", "showView"}));
  EXPECT_EQ(sdk.Calls()[2].format, AdFormat::Interstitial);
  EXPECT_EQ(sdk.Calls()[3].format, AdFormat::Rewarded);
  EXPECT_EQ(LogCount("Hide Banner"), 1u);
  // Every handler once: five interstitial, eight rewarded, four banner ones.
  EXPECT_EQ(sdk.Interstitial.OnAdLoadedEvent.Count(), 1u);
  EXPECT_EQ(sdk.Rewarded.OnAdReceivedRewardEvent.Count(), 1u);
  // Count gives the number of handlers, not of raised events; the manager adds none for this one.
  EXPECT_EQ(sdk.Interstitial.OnAdDisplayedEvent.Count(), 0u);
  EXPECT_EQ(sdk.Banner.OnAdRevenuePaidEvent.Count(), 1u);
}

TEST_F(AdsManagerTest, FailedLoadsBackOffTwoToSixtyFourSecondsAndALoadResetsTheCount) {
  AdsManager& ads = Ready();
  // The delay is 2 to the power of the attempt, capped: the sixth failure gives 64, and the
  // seventh would give 128 but stays at 64.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (double d : expected) {
    sdk.ReportLoadFailed(AdFormat::Interstitial, ads.Android_Inter, AdErrorCode::NoFill);
    Frames(1);
    const size_t before = Loads(AdFormat::Interstitial);
    // The two waits bracket the delay. For 8 seconds there must be no load after 7.9 and exactly
    // one more after 8.1.
    Seconds(d - 0.1);
    EXPECT_EQ(Loads(AdFormat::Interstitial), before) << "too early for the retry after " << d;
    Seconds(0.2);
    EXPECT_EQ(Loads(AdFormat::Interstitial), before + 1) << "no retry after " << d;
  }
  // The cap holds the delay, not the counter, which goes on to 7.
  EXPECT_EQ(ads.interstitialRetryAttempt, 7);
  EXPECT_EQ(LogCount("Load failed: NO_FILL\nRetrying in 64s..."), 2u);
  EXPECT_EQ(LogCount("Interstitial failed to load with error code: NO_FILL"), 7u);
  sdk.ReportLoaded(AdFormat::Interstitial, ads.Android_Inter);
  Frames(1);
  EXPECT_EQ(ads.interstitialRetryAttempt, 0);
  sdk.ReportLoadFailed(AdFormat::Interstitial, ads.Android_Inter, AdErrorCode::NoFill);
  Frames(1);
  // One of these lines comes from the very first failure, the other from this one, which counts as
  // attempt 1 again after the reset.
  EXPECT_EQ(LogCount("Load failed: NO_FILL\nRetrying in 2s..."), 2u);
}

TEST_F(AdsManagerTest, DisplayFailuresAndDismissalsLoadAgainAtOnceAndKeepTheCounter) {
  AdsManager& ads = Ready();
  // Set by hand to a value other than 0, so that a reset or an increment on either path would show
  // at the end.
  ads.rewardedRetryAttempt = 3;
  sdk.ReportDisplayFailed(AdFormat::Rewarded, ads.Android_rewarded, AdErrorCode::DisplayFailed);
  Frames(1);
  EXPECT_EQ(Loads(AdFormat::Rewarded), 1u);
  EXPECT_EQ(LogCount("Rewarded ad failed to display with error code: DISPLAY_FAILED"), 1u);
  sdk.ReportHidden(AdFormat::Rewarded, ads.Android_rewarded);
  sdk.ReportHidden(AdFormat::Interstitial, ads.Android_Inter);
  Frames(1);
  // The total is cumulative: one load after the display failure and one after the dismissal.
  EXPECT_EQ(Loads(AdFormat::Rewarded), 2u);
  EXPECT_EQ(Loads(AdFormat::Interstitial), 1u);
  EXPECT_EQ(ads.rewardedRetryAttempt, 3);
  EXPECT_EQ(LogCount("Interstitial dismissed"), 1u);
}

TEST_F(AdsManagerTest, OnlyDoubleCoinsPaysAndANotReadyAdLeavesTheTypeAlone) {
  AdsManager& ads = Ready();
  ads.ShowRewardedAd(RewardTypes::doublecoins);
  EXPECT_EQ(ads.rewardType, RewardTypes::keys);
  EXPECT_EQ(LogCount("rewarded Ad not ready..."), 1u);
  EXPECT_TRUE(sdk.CallsNamed("show").empty());

  const int32_t coins = Prefs::GetInt("coinSaveId", 0);
  const int32_t level = Prefs::GetInt("levelSaveId", 1);
  for (RewardType type :
       {RewardTypes::keys, RewardTypes::loseLevel, RewardTypes::goldChest, RewardTypes::live,
        RewardTypes::doubleWheelCoin, RewardTypes::shopAdMoney}) {
    sdk.SetReady(AdFormat::Rewarded, ads.Android_rewarded, true);
    ads.ShowRewardedAd(type);
    EXPECT_EQ(ads.rewardType, type);
    sdk.ReportReward(AdFormat::Rewarded, ads.Android_rewarded);
    // Longer than the delay before a payout reaches the saved coins, so a wrong late payment would
    // be caught by the coin check below.
    Seconds(3);
  }
  EXPECT_EQ(LogCount("addCoins"), 1u);
  EXPECT_EQ(LogCount("Rewarded ad received reward"), 6u);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), coins);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), level);

  sdk.SetReady(AdFormat::Rewarded, ads.Android_rewarded, true);
  ads.ShowRewardedAd(RewardTypes::doublecoins);
  sdk.ReportReward(AdFormat::Rewarded, ads.Android_rewarded);
  Frames(1);
  // The level is saved within a frame of the reward, but the coins arrive only after a wait, hence
  // the separate steps.
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), level + 1);
  Seconds(2.6);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), coins + 300);
}

TEST_F(AdsManagerTest, TheFirstManagerOutlivesReloadsWithItsPendingRetry) {
  AdsManager& ads = Ready();
  sdk.ReportLoadFailed(AdFormat::Rewarded, ads.Android_rewarded, AdErrorCode::NetworkError);
  Frames(1);
  GameManager::instance->OnRestartLevel();
  Frames(2);
  EXPECT_EQ(AdsManager::ins.Get(), &ads);
  EXPECT_EQ(world.FindComponent<AdsManager>(true), &ads);
  size_t managers = 0;
  for (SceneObject* o : world.Objects()) managers += o->GetComponent<AdsManager>() != nullptr;
  EXPECT_EQ(managers, 1u);
  EXPECT_TRUE(sdk.CallsNamed("init").empty()) << "the copy never starts";
  // Runs past the 2-second delay of a first failure. A lost retry would give 0 loads here.
  Seconds(2.1);
  EXPECT_EQ(Loads(AdFormat::Rewarded), 1u) << "the retry survived the reload";
  // Still one handler, so the reload did not subscribe a second time.
  EXPECT_EQ(sdk.Rewarded.OnAdLoadedEvent.Count(), 1u);
}

TEST_F(AdsManagerTest, TheBannerShowsEveryTimeItIsToggled) {
  AdsManager& ads = Ready();
  ads.ToggleBannerVisibility();
  ads.ToggleBannerVisibility();
  // Ready cleared the start-up showView, so these two calls come from the two toggles.
  EXPECT_EQ(sdk.CallsNamed("showView").size(), 2u);
  EXPECT_TRUE(sdk.CallsNamed("hideView").empty());
  EXPECT_EQ(AdsManager::RetryDelay(1), 2);
  // 2 to the power of 9 is 512, which the cap brings down to 64.
  EXPECT_EQ(AdsManager::RetryDelay(9), 64);
}

}  // namespace
}  // namespace denim
