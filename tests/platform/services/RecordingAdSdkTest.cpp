/*
 * Checks an ad SDK double that logs the calls made on it and raises the events a test reports.
 * Reported outcomes are queued: they take effect at the next world step or at Deliver, so
 * readiness does not change inside ReportLoaded.
 */
#include "platform/services/RecordingAdSdk.h"

#include <gtest/gtest.h>

#include "platform/World.h"

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60.0;

TEST(RecordingAdSdkTest, RecordsCallsAndDeliversWhatTheTestReports) {
  World world;
  RecordingAdSdk sdk;
  sdk.Attach(world);
  std::vector<std::string> got;
  sdk.OnSdkInitializedEvent.Add([&](auto&) { got.push_back("ready"); });
  sdk.Rewarded.OnAdReceivedRewardEvent.Add(
      [&](auto&, const AdReward& r, auto&) { got.push_back("reward " + r.label); });
  sdk.SetSdkKey("k");
  sdk.InitializeSdk();
  sdk.CompleteInitialization();
  sdk.ReportLoaded(AdFormat::Rewarded, "r");
  EXPECT_FALSE(sdk.IsReady(AdFormat::Rewarded, "r")) << "not before delivery";
  world.Step(kDt);
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_TRUE(sdk.IsRewardedAdReady("r"));
  sdk.ShowRewardedAd("r");
  EXPECT_FALSE(sdk.IsRewardedAdReady("r")) << "a shown ad is used up";
  sdk.ReportReward(AdFormat::Rewarded, "r");
  // Delivers the queued reward without stepping the world.
  sdk.Deliver();
  // The second word is the reward's label, here the one ReportReward gives when none is passed.
  EXPECT_EQ(got, (std::vector<std::string>{"ready", "reward reward"}));
  EXPECT_EQ(sdk.Key(), "k");
  EXPECT_EQ(sdk.CallsNamed("show"),
            (std::vector<RecordingAdSdk::Call>{{"show", AdFormat::Rewarded, "r"}}));
  EXPECT_EQ(sdk.Calls().front().name, "setKey");
}

}  // namespace
}  // namespace denim
