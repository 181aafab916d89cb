// The ad-mediation SDK as the game sees it: set the key, initialise (one ready notification),
// then per format and ad unit load / is-ready / show, and the events each format reports.
// Every event is delivered on the main thread at step 5 of a frame, never inside the call
// that caused it, so a handler may call the SDK again. The run installs its SDK with
// SetCurrent (the simulated network, or a recording fake in tests); with none installed,
// Current() is an SDK that never initialises, so the game plays on without ads.
//
// Ad units are texts the game passes as it has them; the trace names a unit by its setting
// (see AdSettings.h), never by its value.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace denim {

enum class AdFormat : uint8_t { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
// "interstitial", "rewarded", "rewardedInterstitial", "banner", "mrec" (trace and log names).
const char* AdFormatName(AdFormat format);
bool IsFullscreen(AdFormat format);

// The SDK's named error codes; AdErrorName gives the name the game logs.
enum class AdErrorCode : uint8_t {
  Unspecified,
  NoFill,                      // "NO_FILL": the network had no ad for the request
  NetworkError,                // "NETWORK_ERROR"
  NetworkTimeout,              // "NETWORK_TIMEOUT"
  NoNetwork,                   // "NO_NETWORK": every request fails (--ads none)
  NotInitialized,              // "NOT_INITIALIZED": a call before the ready notification
  InvalidAdUnit,               // "INVALID_AD_UNIT": an empty ad unit
  AdNotReady,                  // "AD_NOT_READY": show without a loaded ad
  FullscreenAdAlreadyShowing,  // "FULLSCREEN_AD_ALREADY_SHOWING"
  DisplayFailed,               // "DISPLAY_FAILED": the ad could not be put on screen
};
const char* AdErrorName(AdErrorCode code);
std::optional<AdErrorCode> AdErrorFromName(std::string_view name);

enum class AdViewPosition : uint8_t { BottomCenter, TopCenter };

// What the SDK tells about an ad (the game does not read it).
struct AdInfo {
  std::string adUnitId;
  AdFormat format = AdFormat::Interstitial;
  std::string networkName;
  double revenue = 0;  // dollars, for revenue-paid events
};

struct AdErrorInfo {
  AdErrorCode code = AdErrorCode::Unspecified;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

struct SdkConfiguration {
  bool isSuccessfullyInitialized = false;
};

// A list of handlers. The game registers each handler once; Add returns an id for Remove.
// Handlers run in the order they were added; one added while the event runs runs next time.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  int Add(Handler fn) {
    handlers_.emplace_back(++lastId_, std::move(fn));
    return lastId_;
  }
  void Remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
  }
  void Clear() { handlers_.clear(); }
  size_t Count() const { return handlers_.size(); }
  void Invoke(Args... args) const {
    const auto copy = handlers_;
    for (const auto& h : copy) h.second(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int lastId_ = 0;
};

// Events of an interstitial, a rewarded ad or a rewarded interstitial (unit first).
struct FullscreenAdEvents {
  AdEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
  AdEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
  AdEvent<const std::string&, const AdErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
  AdEvent<const std::string&, const AdInfo&> OnAdDisplayedEvent;
  AdEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
  AdEvent<const std::string&, const AdInfo&> OnAdHiddenEvent;
  // Rewarded formats only; before the hidden event of the same ad.
  AdEvent<const std::string&, const AdReward&, const AdInfo&> OnAdReceivedRewardEvent;
  AdEvent<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

// Events of a banner or a medium rectangle.
struct AdViewEvents {
  AdEvent<const std::string&, const AdInfo&> OnAdLoadedEvent;
  AdEvent<const std::string&, const AdErrorInfo&> OnAdLoadFailedEvent;
  AdEvent<const std::string&, const AdInfo&> OnAdClickedEvent;
  AdEvent<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
};

class AdSdk {
 public:
  virtual ~AdSdk() = default;

  // The notification that the SDK has initialised (once per InitializeSdk that succeeds).
  AdEvent<const SdkConfiguration&> OnSdkInitializedEvent;
  FullscreenAdEvents Interstitial;
  FullscreenAdEvents Rewarded;
  FullscreenAdEvents RewardedInterstitial;
  AdViewEvents Banner;
  AdViewEvents MRec;

  FullscreenAdEvents& EventsOf(AdFormat fullscreen);
  AdViewEvents& ViewEventsOf(AdFormat view);

  // --- the calls, by format ---
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;

  // Interstitial, rewarded and rewarded interstitial.
  virtual void Load(AdFormat format, const std::string& unit) = 0;
  virtual bool IsReady(AdFormat format, const std::string& unit) = 0;
  virtual void Show(AdFormat format, const std::string& unit) = 0;

  // Banner and medium rectangle.
  virtual void CreateAdView(AdFormat format, const std::string& unit, AdViewPosition at) = 0;
  virtual void SetAdViewBackgroundColor(AdFormat format, const std::string& unit, Color c) = 0;
  virtual void ShowAdView(AdFormat format, const std::string& unit) = 0;
  virtual void HideAdView(AdFormat format, const std::string& unit) = 0;

  virtual void ShowMediationDebugger() = 0;

  // --- the same calls under the names the game uses ---
  void LoadInterstitial(const std::string& u) { Load(AdFormat::Interstitial, u); }
  bool IsInterstitialReady(const std::string& u) { return IsReady(AdFormat::Interstitial, u); }
  void ShowInterstitial(const std::string& u) { Show(AdFormat::Interstitial, u); }
  void LoadRewardedAd(const std::string& u) { Load(AdFormat::Rewarded, u); }
  bool IsRewardedAdReady(const std::string& u) { return IsReady(AdFormat::Rewarded, u); }
  void ShowRewardedAd(const std::string& u) { Show(AdFormat::Rewarded, u); }
  void LoadRewardedInterstitialAd(const std::string& u) { Load(AdFormat::RewardedInterstitial, u); }
  bool IsRewardedInterstitialAdReady(const std::string& u) {
    return IsReady(AdFormat::RewardedInterstitial, u);
  }
  void ShowRewardedInterstitialAd(const std::string& u) { Show(AdFormat::RewardedInterstitial, u); }
  void CreateBanner(const std::string& u, AdViewPosition at) {
    CreateAdView(AdFormat::Banner, u, at);
  }
  void SetBannerBackgroundColor(const std::string& u, Color c) {
    SetAdViewBackgroundColor(AdFormat::Banner, u, c);
  }
  void ShowBanner(const std::string& u) { ShowAdView(AdFormat::Banner, u); }
  void HideBanner(const std::string& u) { HideAdView(AdFormat::Banner, u); }
  void CreateMRec(const std::string& u, AdViewPosition at) { CreateAdView(AdFormat::MRec, u, at); }
  void ShowMRec(const std::string& u) { ShowAdView(AdFormat::MRec, u); }
  void HideMRec(const std::string& u) { HideAdView(AdFormat::MRec, u); }

  // The SDK the game talks to. Never null: with none installed, one that never initialises.
  static AdSdk& Current();
  // Installs `sdk` (not owned; nullptr restores the one that never initialises).
  static void SetCurrent(AdSdk* sdk);
};

}  // namespace denim
