/*
 * Runs a small ad demo scene in which button presses ask the SDK for ads and SDK events drive the
 * loading. Start hooks the handlers and then initialises the SDK; the initialised event loads both
 * full-screen ads and puts up the banner. Closing a full-screen ad loads the next one, so each
 * button finds an ad again once that load completes. Progress goes through Say to the log and the
 * status text, and OnDestroy takes the handlers off again.
 */
#include "content/AdsScene.h"

#include "content/UiBuild.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/services/AdSdk.h"
#include "platform/services/AdSettings.h"
#include "platform/ui/Canvas.h"

namespace denim {

void AdsShowcase::Say(const std::string& line) {
  Log::Line("ads scene: " + line);
  // The log line is written even when the status text is unset or already gone.
  if (Text* t = status.Get()) t->SetText(line);
}

void AdsShowcase::Start() {
  const AdSettings& settings = AdSettings::Current();
  interUnit = settings.Unit("Android_Inter");
  rewardedUnit = settings.Unit("Android_rewarded");
  bannerUnit = settings.Unit("Android_banner");
  AdSdk& sdk = AdSdk::Current();
  // Loading waits for this event, so no ad is requested before the SDK reports itself initialised.
  const int ready = sdk.OnSdkInitializedEvent.Add([this](const SdkConfiguration&) {
    Say("ready");
    AdSdk& s = AdSdk::Current();
    s.LoadInterstitial(interUnit);
    s.LoadRewardedAd(rewardedUnit);
    s.CreateBanner(bannerUnit, AdViewPosition::BottomCenter);
    s.SetBannerBackgroundColor(bannerUnit, Color::White());
    s.ShowBanner(bannerUnit);
  });
  const int interHidden =
      sdk.Interstitial.OnAdHiddenEvent.Add([this](const std::string&, const AdInfo&) {
        Say("interstitial closed");
        AdSdk::Current().LoadInterstitial(interUnit);
      });
  // Only this event raises the count; closing the ad merely reloads it. The first reward shows
  // "rewards: 1".
  const int reward = sdk.Rewarded.OnAdReceivedRewardEvent.Add(
      [this](const std::string&, const AdReward&, const AdInfo&) {
        ++rewards;
        Say("rewards: " + std::to_string(rewards));
      });
  const int rewardedHidden = sdk.Rewarded.OnAdHiddenEvent.Add(
      [this](const std::string&, const AdInfo&) { AdSdk::Current().LoadRewardedAd(rewardedUnit); });
  // Each closure keeps the id its Add returned, because Remove needs that id. A handler added
  // above needs its own entry here, or it would outlive this component with a dangling `this`.
  unhook_ = {[&sdk, ready] { sdk.OnSdkInitializedEvent.Remove(ready); },
             [&sdk, interHidden] { sdk.Interstitial.OnAdHiddenEvent.Remove(interHidden); },
             [&sdk, reward] { sdk.Rewarded.OnAdReceivedRewardEvent.Remove(reward); },
             [&sdk, rewardedHidden] { sdk.Rewarded.OnAdHiddenEvent.Remove(rewardedHidden); }};
  // The key goes in before initialisation, and both come after the handlers are hooked, so the
  // initialised event cannot be missed.
  sdk.SetSdkKey(settings.sdkKey);
  sdk.InitializeSdk();
}

void AdsShowcase::OnDestroy() {
  for (auto& unhook : unhook_) unhook();
  // Emptying the list keeps a second call from removing the same ids twice.
  unhook_.clear();
}

void AdsShowcase::ShowInterstitial() {
  AdSdk& s = AdSdk::Current();
  // With no ad loaded, the press only reports that; it starts no load of its own.
  if (!s.IsInterstitialReady(interUnit)) return Say("no interstitial ready");
  s.ShowInterstitial(interUnit);
}

void AdsShowcase::ShowRewarded() {
  AdSdk& s = AdSdk::Current();
  if (!s.IsRewardedAdReady(rewardedUnit)) return Say("no rewarded ad ready");
  s.ShowRewardedAd(rewardedUnit);
}

void AdsShowcase::OpenDebugger() {
  AdSdk::Current().ShowMediationDebugger();
}

void BuildAdsScene() {
  World& w = World::Current();
  SceneObject* cam = w.CreateObject("Main Camera");
  cam->AddComponent<Camera>()->backgroundColor = Color::Hex(0xF6EEF2);
  SceneObject* root = w.CreateObject("AdsShowcase");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  auto* show = root->AddComponent<AdsShowcase>();
  Transform* c = root->transform();
  ui::MakeText("AdsTitle", c, {{0.5f, 1}, {0, -160}, {900, 100}}, "Ads", 80);
  show->status = ui::MakeText("AdsStatus", c, {{0.5f, 1}, {0, -280}, {900, 80}}, "", 44);
  ui::MakeButton("ShowInterstitialButton", c, {{0.5f, 0.5f}, {0, 200}, {640, 150}}, "Interstitial",
                 ui::kAccent, [show] { show->ShowInterstitial(); });
  ui::MakeButton("ShowRewardedButton", c, {{0.5f, 0.5f}, {0, 0}, {640, 150}}, "Rewarded",
                 ui::kLavender, [show] { show->ShowRewarded(); });
  ui::MakeButton("MediationDebuggerButton", c, {{0.5f, 0.5f}, {0, -200}, {640, 150}}, "Debugger",
                 ui::kMint, [show] { show->OpenDebugger(); });
}

}  // namespace denim
