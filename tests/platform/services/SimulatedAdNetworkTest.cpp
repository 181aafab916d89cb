/*
 * Drives the simulated ad network through a stepped world and checks the events, overlay controls
 * and trace it gives back. A test calls Make to build and attach a network from a spec string,
 * then usually Initialise to get the start-up event out of the way, and afterwards calls the
 * network directly. The handlers added by Make write into one shared list, so an assertion
 * compares the whole history since that list was last cleared. The tests step the world by fixed
 * sixtieths of a second, so frames have to run before an answer can be expected.
 */
#include "platform/services/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr const char* kKey = "sdk-key-7f3a9c";
constexpr const char* kInter = "inter-unit-91ab";
constexpr const char* kRewarded = "rewarded-unit-22cd";
constexpr const char* kBanner = "banner-unit-33ef";

// Android_MRec has no entry, which is why the debugger test expects it to read "not set".
AdSettings Settings() {
  AdSettings s;
  s.sdkKey = kKey;
  s.units = {
      {"Android_Inter", kInter}, {"Android_rewarded", kRewarded}, {"Android_banner", kBanner}};
  return s;
}

// EXPECT reports a bad spec and lets the function go on to return a default profile; the ASSERT
// macros need a function that returns void.
AdNetworkProfile Spec(const std::string& text) {
  std::string error;
  auto spec = AdNetworkProfile::Parse(text, error);
  EXPECT_TRUE(spec) << error;
  return spec.value_or(AdNetworkProfile{});
}

class AdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera::SetScreenSize(1080, 1920);
    Input::Reset();
  }
  void TearDown() override { Input::Reset(); }

  // A network with `spec`, attached to the world, and the handlers a game would add, each
  // writing what it got into `events`.
  SimulatedAdNetwork& Make(const std::string& spec = "latency=0.5") {
    net = std::make_unique<SimulatedAdNetwork>(Spec(spec), Settings());
    net->Attach(world);
    net->OnSdkInitializedEvent.Add([this](const SdkConfiguration&) { events.push_back("ready"); });
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
      FullscreenAdEvents& e = net->EventsOf(f);
      // The handlers copy n because it dies at the end of this loop pass while they stay with the
      // network; a capture by reference would dangle.
      const std::string n = AdFormatName(f);
      e.OnAdLoadedEvent.Add([=, this](auto&, auto&) { events.push_back(n + " loaded"); });
      e.OnAdLoadFailedEvent.Add([=, this](auto&, const AdErrorInfo& err) {
        events.push_back(n + " loadFailed " + AdErrorName(err.code));
      });
      e.OnAdDisplayFailedEvent.Add([=, this](auto&, const AdErrorInfo& err, auto&) {
        events.push_back(n + " displayFailed " + AdErrorName(err.code));
      });
      e.OnAdDisplayedEvent.Add([=, this](auto&, auto&) { events.push_back(n + " displayed"); });
      e.OnAdHiddenEvent.Add([=, this](auto&, auto&) { events.push_back(n + " hidden"); });
      e.OnAdReceivedRewardEvent.Add(
          [=, this](auto&, auto&, auto&) { events.push_back(n + " reward"); });
    }
    net->Banner.OnAdLoadedEvent.Add([this](auto&, auto&) { events.push_back("banner loaded"); });
    return *net;
  }
  // Needs Make first, with a latency below 0.6 s: the wait is 36 frames, against 30 for the
  // default latency of 0.5. The clear drops "ready", so later assertions start from an empty list.
  void Initialise() {
    net->SetSdkKey(kKey);
    net->InitializeSdk();
    Seconds(0.6);
    events.clear();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDt);
  }
  // Adding 0.5 before the cast rounds to the nearest frame: 0.45 s gives 27 even if the division
  // yields 26.999.
  void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }
  bool Shown(const std::string& control) { return ui.LocateControl(control).has_value(); }
  // A control ignores presses for a moment after it appears: the finger waits for it.
  void Press(const std::string& control) {
    // Waits 60 frames at most. If no value comes back it counts as 0 and ends the loop at once,
    // leaving the assertion below to report a missing control.
    for (int i = 0; i < 60 && ui.SecondsUntilPressable(control).value_or(0) > 0; ++i) Frames(1);
    auto at = ui.LocateControl(control);
    ASSERT_TRUE(at) << control << " is not shown";
    Input::FingerDown(0, *at);
    Input::FingerUp(0, *at);
    Frames(2);  // down in one frame, up (and the press) in the next
  }
  // A ready ad of `format` shown.
  void ShowLoaded(AdFormat format, const std::string& unit) {
    // Needs a latency below 0.6 s and no other ad on the screen. The frame after Show delivers the
    // displayed event, which is cleared together with "loaded", so a test sees just what follows.
    net->Load(format, unit);
    Seconds(0.6);
    ASSERT_TRUE(net->IsReady(format, unit));
    net->Show(format, unit);
    Frames(1);
    events.clear();
  }

  test::TraceCapture trace;
  World world;
  UiSystem ui{world};
  // Declared after world and ui so that it is destroyed before them: members go in reverse order.
  std::unique_ptr<SimulatedAdNetwork> net;
  std::vector<std::string> events;
};

TEST_F(AdNetworkTest, InitialisesAfterTheLatencyAtAFrameNeverInsideTheCall) {
  Make("latency=0.5");
  net->SetSdkKey(kKey);
  net->InitializeSdk();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(net->IsInitialized());
  // 27 frames fall short of the 30 that 0.5 s takes; the next 6 bring the total to 33, which is
  // past it.
  Seconds(0.45);
  EXPECT_TRUE(events.empty());
  Seconds(0.1);
  EXPECT_EQ(events, std::vector<std::string>{"ready"});
  EXPECT_TRUE(net->IsInitialized());
}

TEST_F(AdNetworkTest, WithoutAKeyItRefusesWithOneLineAndLoadsFail) {
  Make();
  net->SetSdkKey("");
  net->InitializeSdk();
  net->InitializeSdk();
  Seconds(1);
  EXPECT_TRUE(events.empty());
  int lines = 0;
  for (const Json& l : test::TraceCapture::LogLines()) {
    if (l["text"].get<std::string>().find("no SDK key") != std::string::npos) ++lines;
  }
  EXPECT_EQ(lines, 1);
  net->Load(AdFormat::Interstitial, kInter);
  // One frame is enough although the latency is 0.5 s: a load on a network that has not started is
  // refused without that wait.
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"interstitial loadFailed NOT_INITIALIZED"});
}

TEST_F(AdNetworkTest, FillAndErrorCodesFollowTheSpec) {
  struct Case {
    const char* spec;
    const char* expected;
  };
  const Case cases[] = {
      {"fill=1,latency=0.2", "interstitial loaded"},
      {"fill=0,latency=0.2", "interstitial loadFailed NO_FILL"},
      {"fill=0,latency=0.2,error=NETWORK_TIMEOUT", "interstitial loadFailed NETWORK_TIMEOUT"},
      {"none", "interstitial loadFailed NO_NETWORK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    Make(c.spec);
    Initialise();
    net->Load(AdFormat::Interstitial, kInter);
    Frames(1);
    EXPECT_TRUE(events.empty()) << "answered before the latency";
    Seconds(0.6);
    EXPECT_EQ(events, std::vector<std::string>{c.expected});
    events.clear();
  }
}

TEST_F(AdNetworkTest, TheFillDrawsAreSeeded) {
  // Runs 60 loads and returns one digit for each, such as 101 when the second of three got no
  // fill. Latency 0 lets the answer arrive within the 3 frames of each wait, so events.back() has
  // something to read.
  auto outcomes = [this](const std::string& spec) {
    Make(spec);
    Initialise();
    std::string seen;
    for (int i = 0; i < 60; ++i) {
      net->Load(AdFormat::Interstitial, kInter);
      Seconds(0.05);
      seen += events.back() == "interstitial loaded" ? '1' : '0';
      // A filled ad is shown and closed before the next load, so no round starts with a ready ad
      // left over. With watch=0 no countdown holds up the close.
      if (net->IsReady(AdFormat::Interstitial, kInter)) {
        net->Show(AdFormat::Interstitial, kInter);
        Frames(2);
        net->PressClose();
        Frames(1);
      }
      events.clear();
    }
    return seen;
  };
  const std::string a = outcomes("fill=0.5,latency=0,watch=0,seed=3");
  EXPECT_EQ(a, outcomes("fill=0.5,latency=0,watch=0,seed=3"));
  EXPECT_NE(a, outcomes("fill=0.5,latency=0,watch=0,seed=4"));
  // A fill of 0.5 over 60 loads averages 30, and the bounds allow nearly 15 either side. The seed
  // is fixed, so the count does not vary from run to run.
  const auto filled = std::count(a.begin(), a.end(), '1');
  EXPECT_GT(filled, 15);
  EXPECT_LT(filled, 45);
}

TEST_F(AdNetworkTest, AnInterstitialCardCountsDownThenTheCloseControlEndsIt) {
  Make();
  Initialise();
  ShowLoaded(AdFormat::Interstitial, kInter);
  EXPECT_TRUE(net->Overlay().CardShown());
  EXPECT_FALSE(net->IsReady(AdFormat::Interstitial, kInter)) << "a shown ad is used up";
  EXPECT_FALSE(Shown("AdCloseButton"));
  EXPECT_FALSE(Shown("AdSkipButton")) << "an interstitial cannot be skipped";
  // With the frame from ShowLoaded the card has been up for 169 frames, about 2.82 s, and after 18
  // more for 187, about 3.12 s. The close control has to appear between the two.
  Seconds(2.8);
  EXPECT_FALSE(Shown("AdCloseButton"));
  Seconds(0.3);
  ASSERT_TRUE(Shown("AdCloseButton"));
  Press("AdCloseButton");
  EXPECT_FALSE(net->Overlay().CardShown());
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"interstitial hidden"});
}

TEST_F(AdNetworkTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
  Make();
  Initialise();
  ShowLoaded(AdFormat::Rewarded, kRewarded);
  // The same bracket around 5 s: 289 frames, about 4.82 s, and then 307, about 5.12 s.
  Seconds(4.8);
  EXPECT_FALSE(Shown("AdCloseButton")) << "5 s for a rewarded ad";
  Seconds(0.3);
  Press("AdCloseButton");
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded reward", "rewarded hidden"}));

  events.clear();
  ShowLoaded(AdFormat::Rewarded, kRewarded);
  // 2 s is short of the 5 s countdown, so leaving through the skip control gives "hidden" without
  // a reward.
  Seconds(2);
  Press("AdSkipButton");
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"rewarded hidden"});
}

TEST_F(AdNetworkTest, WatchOverridesTheCountdown) {
  Make("watch=1.5");
  Initialise();
  ShowLoaded(AdFormat::Rewarded, kRewarded);
  // 79 frames, about 1.32 s, and then 97, about 1.62 s, lie either side of the 1.5 s in the spec.
  Seconds(1.3);
  EXPECT_FALSE(Shown("AdCloseButton"));
  Seconds(0.3);
  EXPECT_TRUE(Shown("AdCloseButton"));
}

TEST_F(AdNetworkTest, ShowingWhatIsNotThereFailsToDisplay) {
  Make("showfail=1");
  Initialise();
  // Nothing was loaded, so the missing ad is reported and not the forced failure, even with
  // showfail=1.
  net->Show(AdFormat::Interstitial, kInter);
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"interstitial displayFailed AD_NOT_READY"});
  events.clear();
  net->Load(AdFormat::Interstitial, kInter);
  Seconds(0.6);
  net->Show(AdFormat::Interstitial, kInter);
  EXPECT_FALSE(net->Overlay().CardShown());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"interstitial loaded",
                                              "interstitial displayFailed DISPLAY_FAILED"}));
}

TEST_F(AdNetworkTest, ASecondFullScreenAdWhileOneShowsFailsToDisplay) {
  Make();
  Initialise();
  // This load is still pending when ShowLoaded starts its own, and the wait in there answers both.
  // The clear at its end removes both loaded events, leaving the refusal as the sole entry.
  net->Load(AdFormat::Rewarded, kRewarded);
  ShowLoaded(AdFormat::Interstitial, kInter);
  ASSERT_TRUE(net->IsReady(AdFormat::Rewarded, kRewarded));
  net->Show(AdFormat::Rewarded, kRewarded);
  Frames(1);
  EXPECT_EQ(events,
            std::vector<std::string>{"rewarded displayFailed FULLSCREEN_AD_ALREADY_SHOWING"});
}

TEST_F(AdNetworkTest, AHandlerThatLoadsAgainIsAnsweredInALaterFrame) {
  Make("fill=0,latency=0");
  Initialise();
  int failures = 0;
  // With fill=0, answering the inner load in the same pass would call this handler again without
  // end. One failure a frame shows that it is held over. The lambda refers to a local, so no frame
  // may run after the test body returns.
  net->Interstitial.OnAdLoadFailedEvent.Add([&](auto&, auto&) {
    ++failures;
    net->Load(AdFormat::Interstitial, kInter);  // the game's retry, from inside the handler
  });
  net->Load(AdFormat::Interstitial, kInter);
  Frames(1);
  EXPECT_EQ(failures, 1);
  Frames(1);
  EXPECT_EQ(failures, 2);
}

TEST_F(AdNetworkTest, EventsArriveAtStepFiveAfterTheDelayedCalls) {
  Make("latency=0");
  std::vector<std::string> order;
  SceneObject* o = world.CreateObject("Caller");
  // The component is used just for its Invoke. The delayed call and the start-up answer fall due
  // in the same frame, so the list records the order of the phases within it.
  auto* c = o->AddComponent<Image>();
  net->OnSdkInitializedEvent.Add([&](auto&) {
    order.push_back("ready in phase " + std::to_string(static_cast<int>(world.Phase())));
  });
  c->Invoke(
      "Before", [&] { order.push_back("delayed call"); }, 0);
  net->SetSdkKey(kKey);
  net->InitializeSdk();
  Frames(1);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "delayed call");
  EXPECT_EQ(order[1], "ready in phase " + std::to_string(static_cast<int>(FramePhase::Sequences)));
}

TEST_F(AdNetworkTest, TheBannerIsAStripAlongTheBottomOnceLoadedAndShown) {
  Make();
  Initialise();
  net->CreateBanner(kBanner, AdViewPosition::BottomCenter);
  net->SetBannerBackgroundColor(kBanner, Color(1, 1, 1, 1));
  // The request has to be remembered: ShowBanner is not called again before the check that follows
  // the load, so the banner must come up by itself.
  net->ShowBanner(kBanner);
  EXPECT_FALSE(net->Overlay().BannerShown()) << "nothing to show before it loaded";
  Seconds(0.6);
  EXPECT_EQ(events, std::vector<std::string>{"banner loaded"});
  ASSERT_TRUE(net->Overlay().BannerShown());
  const auto rect = ui.ScreenRectOf(world.Find("BannerAd"));
  ASSERT_TRUE(rect);
  EXPECT_FLOAT_EQ(rect->x, 0);
  EXPECT_FLOAT_EQ(rect->y, 0);
  EXPECT_FLOAT_EQ(rect->width, 1080);
  EXPECT_FLOAT_EQ(rect->height, AdOverlay::kBannerHeight);
  net->ShowBanner(kBanner);
  EXPECT_TRUE(net->Overlay().BannerShown()) << "showing twice leaves it shown";
  net->HideBanner(kBanner);
  EXPECT_FALSE(net->Overlay().BannerShown());
}

TEST_F(AdNetworkTest, TheOverlaySurvivesASceneLoad) {
  World::RegisterScene(90, "ads-test-empty", [] { World::Current().CreateObject("Level"); });
  Make();
  Initialise();
  net->CreateBanner(kBanner, AdViewPosition::BottomCenter);
  net->ShowBanner(kBanner);
  ShowLoaded(AdFormat::Interstitial, kInter);
  world.LoadScene(90);
  Frames(2);
  EXPECT_TRUE(net->Overlay().CardShown());
  EXPECT_TRUE(net->Overlay().BannerShown());
  // 180 frames, the 2 above and the one from ShowLoaded make 183, about 3.05 s, so the card's
  // countdown has to run on in the new scene.
  Seconds(3);
  Press("AdCloseButton");
  Frames(1);
  EXPECT_EQ(events.back(), "interstitial hidden");
}

TEST_F(AdNetworkTest, TheDebuggerListsTheUnitsAndTheirStatesAndToggles) {
  Make("fill=0");
  Initialise();
  net->Load(AdFormat::Interstitial, kInter);
  net->ShowMediationDebugger();
  EXPECT_TRUE(net->Overlay().DebuggerShown());
  Seconds(0.6);
  const std::vector<std::string> lines = net->DebuggerLines();
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("SDK: initialised"));
  EXPECT_TRUE(has("Android_Inter:  failed: NO_FILL"));
  EXPECT_TRUE(has("Android_rewarded:  idle"));
  EXPECT_TRUE(has("Android_MRec:  not set"));
  EXPECT_FALSE(has(kInter)) << "units are named by their setting";
  Press("MediationDebuggerCloseButton");
  EXPECT_FALSE(net->Overlay().DebuggerShown());
  net->ShowMediationDebugger();
  net->ShowMediationDebugger();
  EXPECT_FALSE(net->Overlay().DebuggerShown()) << "a second call closes it";
}

TEST_F(AdNetworkTest, TheTraceNamesCallsAndEventsButNeverTheKeyOrAUnit) {
  Make("fill=1");
  net->SetSdkKey(kKey);
  net->InitializeSdk();
  Seconds(0.6);
  ShowLoaded(AdFormat::Rewarded, kRewarded);
  net->CreateBanner(kBanner, AdViewPosition::BottomCenter);
  net->ShowBanner(kBanner);
  net->ShowMediationDebugger();
  // Together with the frame from ShowLoaded this is 307 frames, past the 5 s countdown. The
  // banner's load is answered in the meantime, which is why a second "loaded" and "revenuePaid"
  // stand before the reward.
  Seconds(5.1);
  Press("AdCloseButton");
  Frames(2);
  std::vector<std::string> calls, got;
  for (const Json& e : Trace::Events("ad")) {
    if (e.contains("call")) calls.push_back(e["call"].get<std::string>());
    if (e.contains("event")) got.push_back(e["event"].get<std::string>());
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"setKey", "init", "load", "isReady", "show", "create",
                                             "showView", "debugger"}));
  EXPECT_EQ(got, (std::vector<std::string>{"sdkInitialized", "loaded", "displayed", "revenuePaid",
                                           "loaded", "revenuePaid", "reward", "hidden"}));
  Json show;
  for (const Json& e : Trace::Events("ad")) {
    if (e.value("call", "") == "show") show = e;
  }
  EXPECT_EQ(show["format"], "rewarded");
  EXPECT_EQ(show["unit"], "Android_rewarded");
  // Searches every traced line and not just the ad events, so an id that slipped out through
  // another event is caught too.
  for (const std::string& line : Trace::Lines()) {
    for (const char* secret : {kKey, kInter, kRewarded, kBanner}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace denim
