/*
 * Turns ad SDK events into a load, show and reload cycle for the full-screen ads, and logs what
 * the SDK reports on the way. Start hooks the SDK's ready event and starts the SDK; the ready
 * handler then registers the listeners for each ad kind it uses and requests the first loads. A
 * loaded event clears that kind's retry counter, a failed load goes through the shared back-off,
 * and a closed or undisplayable ad leads straight to the next load. The type stored when a
 * rewarded ad is shown decides the payout when the reward event arrives. Each listener leaves a
 * removal closure behind, run on destruction.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "platform/services/AdSdk.h"
#include "platform/ui/Button.h"
#include "ui/UIManager.h"

namespace denim {

Ref<AdsManager> AdsManager::ins;

namespace {
std::string ErrorName(const AdErrorInfo& error) {
  return AdErrorName(error.code);
}

// Whole seconds print without a fraction: "8", not "8.000000".
std::string SecondsText(double d) {
  // "%g" gives at most six significant digits, so even the longest double with its exponent fits
  // the 32 bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}
}  // namespace

// Args is deduced from the member function, so the returned closure takes exactly the event's
// parameters, references included. The return type is deduced too, which is why this body must
// stand before its use in Listen.
template <class... Args>
auto AdsManager::Handler(void (AdsManager::*fn)(Args...)) {
  Ref<AdsManager> self(this);
  return [self, fn](Args... args) {
    if (AdsManager* m = self.Get()) (m->*fn)(args...);
  };
}

// Adds a handler and stores how to take it off again. The removal closure holds the event by
// reference and only the id by value, so it may run only while the SDK that owns the event still
// exists; Unregister checks for that.
template <class Event, class Fn>
void AdsManager::Listen(Event& event, Fn fn) {
  const int id = event.Add(Handler(fn));
  removals_.push_back([&event, id] { event.Remove(id); });
}

// No SDK work happens here; it waits for Start, after the singleton rule has been applied.
void AdsManager::Awake() {
  RegisterSingleton(ins, this, SingletonRule::DestroyDuplicate, true);
}

void AdsManager::Start() {
  Ref<AdsManager> self(this);
  // Checked before anything is registered, so a missing button throws with sdk_ still null and no
  // listeners to undo.
  if (!mediationDebuggerButton) throw ContentError("AdsManager needs its mediationDebuggerButton");
  // This listener is not in removals_, so Unregister does not take it off the button; the Ref
  // check is what makes a late click do nothing.
  mediationDebuggerButton->onClick.AddListener([self] {
    if (self) AdSdk::Current().ShowMediationDebugger();
  });
  sdk_ = &AdSdk::Current();
  // The order matters: the listener comes before InitializeSdk so that a ready event raised during
  // that call is not missed, and the key is set before the SDK starts.
  Listen(sdk_->OnSdkInitializedEvent, &AdsManager::OnAdSdkReady);
  sdk_->SetSdkKey(adSdkKey);
  sdk_->InitializeSdk();
}

void AdsManager::OnDestroy() {
  Unregister();
}

// Clears its own records in either case, so a second call finds nothing to remove. If Start never
// ran, sdk_ is null and removals_ is empty, and nothing happens.
void AdsManager::Unregister() {
  // An SDK that is no longer the current one may be gone already.
  if (sdk_ == &AdSdk::Current()) {
    for (const auto& remove : removals_) remove();
  }
  removals_.clear();
  sdk_ = nullptr;
}

// Doubles per failure and stops growing at the sixth: attempt 1 gives 2 s, attempt 3 gives 8 s,
// attempts 6 and 7 both give 64 s. BackOff raises the counter first, so its shortest wait is 2 s,
// not the 1 s of attempt 0.
double AdsManager::RetryDelay(int attempt) {
  return std::pow(2.0, std::min(6, attempt));
}

// ---------------------------------------------------------------- start-up

void AdsManager::OnAdSdkReady(const SdkConfiguration&) {
  Log::Line("Ad SDK is initialized, start loading ads");
  InitializeInterstitialAds();
  InitializeRewardedAds();
  InitializeBannerAds();
  ToggleBannerVisibility();
}

// Listeners go on before the first load, so its result cannot arrive unheard. Needs sdk_, so it
// must come after Start has set it.
void AdsManager::InitializeInterstitialAds() {
  FullscreenAdEvents& e = sdk_->Interstitial;
  Listen(e.OnAdLoadedEvent, &AdsManager::OnInterstitialLoadedEvent);
  Listen(e.OnAdLoadFailedEvent, &AdsManager::OnInterstitialFailedEvent);
  Listen(e.OnAdDisplayFailedEvent, &AdsManager::InterstitialFailedToDisplayEvent);
  Listen(e.OnAdHiddenEvent, &AdsManager::OnInterstitialDismissedEvent);
  Listen(e.OnAdRevenuePaidEvent, &AdsManager::OnInterstitialRevenuePaidEvent);
  LoadInterstitial();
}

void AdsManager::InitializeRewardedAds() {
  FullscreenAdEvents& e = sdk_->Rewarded;
  Listen(e.OnAdLoadedEvent, &AdsManager::OnRewardedAdLoadedEvent);
  Listen(e.OnAdLoadFailedEvent, &AdsManager::OnRewardedAdFailedEvent);
  Listen(e.OnAdDisplayFailedEvent, &AdsManager::OnRewardedAdFailedToDisplayEvent);
  Listen(e.OnAdDisplayedEvent, &AdsManager::OnRewardedAdDisplayedEvent);
  Listen(e.OnAdClickedEvent, &AdsManager::OnRewardedAdClickedEvent);
  Listen(e.OnAdHiddenEvent, &AdsManager::OnRewardedAdDismissedEvent);
  Listen(e.OnAdReceivedRewardEvent, &AdsManager::OnRewardedAdReceivedRewardEvent);
  Listen(e.OnAdRevenuePaidEvent, &AdsManager::OnRewardedAdRevenuePaidEvent);
  LoadRewardedAd();
}

// Follows the same listen-then-load order, with a retry counter of its own, so failures of one ad
// kind do not lengthen the waits of another.
void AdsManager::InitializeRewardedInterstitialAds() {
  FullscreenAdEvents& e = sdk_->RewardedInterstitial;
  Listen(e.OnAdLoadedEvent, &AdsManager::OnRewardedInterstitialAdLoadedEvent);
  Listen(e.OnAdLoadFailedEvent, &AdsManager::OnRewardedInterstitialAdFailedEvent);
  Listen(e.OnAdDisplayFailedEvent, &AdsManager::OnRewardedInterstitialAdFailedToDisplayEvent);
  Listen(e.OnAdDisplayedEvent, &AdsManager::OnRewardedInterstitialAdDisplayedEvent);
  Listen(e.OnAdClickedEvent, &AdsManager::OnRewardedInterstitialAdClickedEvent);
  Listen(e.OnAdHiddenEvent, &AdsManager::OnRewardedInterstitialAdDismissedEvent);
  Listen(e.OnAdReceivedRewardEvent, &AdsManager::OnRewardedInterstitialAdReceivedRewardEvent);
  Listen(e.OnAdRevenuePaidEvent, &AdsManager::OnRewardedInterstitialAdRevenuePaidEvent);
  LoadRewardedInterstitialAd();
}

// Creates the banner without showing it; ToggleBannerVisibility does that. There is no load call
// here, unlike for the full-screen ads.
void AdsManager::InitializeBannerAds() {
  AdViewEvents& e = sdk_->Banner;
  Listen(e.OnAdLoadedEvent, &AdsManager::OnBannerAdLoadedEvent);
  Listen(e.OnAdLoadFailedEvent, &AdsManager::OnBannerAdFailedEvent);
  Listen(e.OnAdClickedEvent, &AdsManager::OnBannerAdClickedEvent);
  Listen(e.OnAdRevenuePaidEvent, &AdsManager::OnBannerAdRevenuePaidEvent);
  sdk_->CreateBanner(Android_banner, AdViewPosition::BottomCenter);
  sdk_->SetBannerBackgroundColor(Android_banner, Color(1, 1, 1, 1));
}

// Creates the view only. isMRecShowing starts false, which matches a view not yet asked to show.
void AdsManager::InitializeMRecAds() {
  AdViewEvents& e = sdk_->MRec;
  Listen(e.OnAdLoadedEvent, &AdsManager::OnMRecAdLoadedEvent);
  Listen(e.OnAdLoadFailedEvent, &AdsManager::OnMRecAdFailedEvent);
  Listen(e.OnAdClickedEvent, &AdsManager::OnMRecAdClickedEvent);
  Listen(e.OnAdRevenuePaidEvent, &AdsManager::OnMRecAdRevenuePaidEvent);
  sdk_->CreateMRec(Android_MRec, AdViewPosition::BottomCenter);
}

// ---------------------------------------------------------------- loading and back-off

void AdsManager::LoadInterstitial() {
  // Asks the current SDK at the time of the call rather than sdk_, so a delayed retry does not
  // depend on that pointer.
  Log::Line("Inter.Loading...");
  AdSdk::Current().LoadInterstitial(Android_Inter);
}

void AdsManager::LoadRewardedAd() {
  Log::Line("rewarded Loading...");
  AdSdk::Current().LoadRewardedAd(Android_rewarded);
}

void AdsManager::LoadRewardedInterstitialAd() {
  Log::Line("rewardedInter Loading...");
  AdSdk::Current().LoadRewardedInterstitialAd(Android_rewardedInter);
}

// One step of the retry loop: the scheduled load ends in a loaded event, which sets the counter to
// 0, or in another failure, which comes back here with a longer wait. After two failures in a row,
// a third raises the counter from 2 to 3 and waits 8 s.
void AdsManager::BackOff(int& counter, const AdErrorInfo& error, const char* failureText,
                         const std::string& loadName, void (AdsManager::*load)()) {
  counter += 1;
  const double delay = RetryDelay(counter);
  Log::Line("Load failed: " + ErrorName(error) + "\nRetrying in " + SecondsText(delay) + "s...");
  Log::Line(failureText + ErrorName(error));
  // The closure holds a bare this, unlike the SDK handlers, so it must not run once this component
  // is destroyed.
  Invoke(
      loadName, [this, load] { (this->*load)(); }, static_cast<float>(delay));
}

// ---------------------------------------------------------------- showing

void AdsManager::ShowInterstitial() {
  AdSdk& sdk = AdSdk::Current();
  if (!sdk.IsInterstitialReady(Android_Inter)) {
    Log::Line("Inter.not ready...");
    return;
  }
  Log::Line("Inter.Showing...");
  sdk.ShowInterstitial(Android_Inter);
}

void AdsManager::ShowRewardedAd(RewardType reward) {
  AdSdk& sdk = AdSdk::Current();
  if (!sdk.IsRewardedAdReady(Android_rewarded)) {
    Log::Line("rewarded Ad not ready...");
    return;
  }
  Log::Line("rewarded Showing...");
  // Stored only after the ready check, so a refused request leaves the previous type alone, and
  // before the show call, so the type is in place whenever the reward event comes.
  rewardType = reward;
  sdk.ShowRewardedAd(Android_rewarded);
}

bool AdsManager::RewardedAdReady() const {
  return AdSdk::Current().IsRewardedAdReady(Android_rewarded);
}

void AdsManager::ShowRewardedInterstitialAd() {
  AdSdk& sdk = AdSdk::Current();
  if (!sdk.IsRewardedInterstitialAdReady(Android_rewardedInter)) {
    Log::Line("rewardedInter Ad not ready...");
    return;
  }
  Log::Line("rewardedInter Showing...");
  sdk.ShowRewardedInterstitialAd(Android_rewardedInter);
}

// Keeps no state of its own. The banner has to exist already, which InitializeBannerAds sees to.
void AdsManager::ToggleBannerVisibility() {
  AdSdk::Current().ShowBanner(Android_banner);
  Log::Line("Hide Banner");
}

void AdsManager::ToggleMRecVisibility() {
  AdSdk& sdk = AdSdk::Current();
  // The flag records what this method last asked for, not what the SDK reports: the first call
  // shows the view, the second hides it.
  if (isMRecShowing) {
    sdk.HideMRec(Android_MRec);
    Log::Line("Show MREC");
  } else {
    sdk.ShowMRec(Android_MRec);
    Log::Line("Hide MREC");
  }
  isMRecShowing = !isMRecShowing;
}

// Pays by the type ShowRewardedAd stored, not by the SDK's AdReward, which the reward handler
// ignores. The type is not cleared afterwards; it stands until the next rewarded ad is shown.
void AdsManager::PayOut() {
  switch (rewardType) {
    case RewardTypes::keys:
      Log::Line("addCoins");
      return;
    case RewardTypes::doublecoins:
      // The level this reward belongs to may be gone (a reload under the ad): say so.
      if (!UIManager::instance) {
        Log::Error("double coins: no level is running to pay into");
        return;
      }
      UIManager::instance->DoubleCoinsRewardReturn();
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- interstitial events

void AdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
  Log::Line("Interstitial loaded");
  // Ends the run of failures, so the next failed load starts again at 2 s.
  interstitialRetryAttempt = 0;
}

void AdsManager::OnInterstitialFailedEvent(const std::string&, const AdErrorInfo& error) {
  BackOff(interstitialRetryAttempt, error,
          "Interstitial failed to load with error code: ", "LoadInterstitial",
          &AdsManager::LoadInterstitial);
}

void AdsManager::InterstitialFailedToDisplayEvent(const std::string&, const AdErrorInfo& error,
                                                  const AdInfo&) {
  Log::Line("Interstitial failed to display with error code: " + ErrorName(error));
  // Reloads at once and leaves the retry counter alone: only failed loads are spaced out.
  LoadInterstitial();
}

void AdsManager::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
  Log::Line("Interstitial dismissed");
  // The ad just closed is used up, so the next is requested now to be ready for a later show.
  LoadInterstitial();
}

void AdsManager::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo&) {
  Log::Line("Interstitial revenue paid");
}

// ---------------------------------------------------------------- rewarded events

void AdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded ad loaded");
  rewardedRetryAttempt = 0;
}

// The name given to BackOff is this ad kind's own, which keeps its scheduled load apart from the
// interstitial's.
void AdsManager::OnRewardedAdFailedEvent(const std::string&, const AdErrorInfo& error) {
  BackOff(rewardedRetryAttempt, error,
          "Rewarded ad failed to load with error code: ", "LoadRewardedAd",
          &AdsManager::LoadRewardedAd);
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdErrorInfo& error,
                                                  const AdInfo&) {
  Log::Line("Rewarded ad failed to display with error code: " + ErrorName(error));
  LoadRewardedAd();
}

void AdsManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded ad displayed");
}

void AdsManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded ad clicked");
}

void AdsManager::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded ad dismissed");
  // Loading does not touch rewardType, so the payout comes out the same whether the reward event
  // arrives before or after this one.
  LoadRewardedAd();
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&,
                                                 const AdInfo&) {
  Log::Line("Rewarded ad received reward");
  // Payment hangs on this event alone; displaying, clicking or closing the ad pays nothing.
  PayOut();
}

void AdsManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded ad revenue paid");
}

// ---------------------------------------------------------------- rewarded interstitial events

void AdsManager::OnRewardedInterstitialAdLoadedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded interstitial ad loaded");
  rewardedInterstitialRetryAttempt = 0;
}

void AdsManager::OnRewardedInterstitialAdFailedEvent(const std::string&, const AdErrorInfo& error) {
  BackOff(rewardedInterstitialRetryAttempt, error,
          "Rewarded interstitial ad failed to load with error code: ", "LoadRewardedInterstitialAd",
          &AdsManager::LoadRewardedInterstitialAd);
}

void AdsManager::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string&,
                                                              const AdErrorInfo& error,
                                                              const AdInfo&) {
  Log::Line("Rewarded interstitial ad failed to display with error code: " + ErrorName(error));
  LoadRewardedInterstitialAd();
}

void AdsManager::OnRewardedInterstitialAdDisplayedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded interstitial ad displayed");
}

void AdsManager::OnRewardedInterstitialAdClickedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded interstitial ad clicked");
}

void AdsManager::OnRewardedInterstitialAdDismissedEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded interstitial ad dismissed");
  LoadRewardedInterstitialAd();
}

void AdsManager::OnRewardedInterstitialAdReceivedRewardEvent(const std::string&, const AdReward&,
                                                             const AdInfo&) {
  // Does not go through PayOut, so a rewardType left by an earlier rewarded ad is not paid again
  // here.
  Log::Line("Rewarded interstitial ad received reward");
}

void AdsManager::OnRewardedInterstitialAdRevenuePaidEvent(const std::string&, const AdInfo&) {
  Log::Line("Rewarded interstitial ad revenue paid");
}

// ---------------------------------------------------------------- banner and medium rectangle

void AdsManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
  Log::Line("Banner ad loaded");
}

// Only logs: no back-off and no load request follow, unlike a failed full-screen load.
void AdsManager::OnBannerAdFailedEvent(const std::string&, const AdErrorInfo& error) {
  Log::Line("Banner ad failed to load with error code: " + ErrorName(error));
}

void AdsManager::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {
  Log::Line("Banner ad clicked");
}

void AdsManager::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&) {
  Log::Line("Banner ad revenue paid");
}

void AdsManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {
  Log::Line("MRec ad loaded");
}

// As with the banner, a failure is logged and isMRecShowing stays as it was.
void AdsManager::OnMRecAdFailedEvent(const std::string&, const AdErrorInfo& error) {
  Log::Line("MRec ad failed to load with error code: " + ErrorName(error));
}

void AdsManager::OnMRecAdClickedEvent(const std::string&, const AdInfo&) {
  Log::Line("MRec ad clicked");
}

void AdsManager::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo&) {
  Log::Line("MRec ad revenue paid");
}

}  // namespace denim
