/*
 * Maps ad formats and error codes to names, picks the event lists for a format, and holds one
 * process-wide pointer to the SDK in use. Current reads that pointer on each call, so a reference
 * kept from before a SetCurrent still means the earlier SDK. Handlers belong to the SDK object
 * they were added to and do not move to the next one, so the SDK has to be installed before the
 * game registers them.
 */
#include "platform/services/AdSdk.h"

#include <stdexcept>

namespace denim {

namespace {
struct ErrorName {
  AdErrorCode code;
  const char* name;
};
// Searched in both directions, so a code and its name should each appear once: with a duplicate,
// the first row wins. A code without a row would be reported as UNSPECIFIED.
constexpr ErrorName kErrorNames[] = {
    {AdErrorCode::Unspecified, "UNSPECIFIED"},
    {AdErrorCode::NoFill, "NO_FILL"},
    {AdErrorCode::NetworkError, "NETWORK_ERROR"},
    {AdErrorCode::NetworkTimeout, "NETWORK_TIMEOUT"},
    {AdErrorCode::NoNetwork, "NO_NETWORK"},
    {AdErrorCode::NotInitialized, "NOT_INITIALIZED"},
    {AdErrorCode::InvalidAdUnit, "INVALID_AD_UNIT"},
    {AdErrorCode::AdNotReady, "AD_NOT_READY"},
    {AdErrorCode::FullscreenAdAlreadyShowing, "FULLSCREEN_AD_ALREADY_SHOWING"},
    {AdErrorCode::DisplayFailed, "DISPLAY_FAILED"},
};

// The SDK of a run that installed none: it never initialises, so no ad ever loads.
class NeverReadyAdSdk final : public AdSdk {
 public:
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override {}
  bool IsInitialized() const override { return false; }
  void Load(AdFormat, const std::string&) override {}
  bool IsReady(AdFormat, const std::string&) override { return false; }
  void Show(AdFormat, const std::string&) override {}
  void CreateAdView(AdFormat, const std::string&, AdViewPosition) override {}
  void SetAdViewBackgroundColor(AdFormat, const std::string&, Color) override {}
  void ShowAdView(AdFormat, const std::string&) override {}
  void HideAdView(AdFormat, const std::string&) override {}
  void ShowMediationDebugger() override {}
};

// Returns a reference to the pointer itself, so SetCurrent can assign through it.
AdSdk*& Installed() {
  static AdSdk* sdk = nullptr;
  return sdk;
}
}  // namespace

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
    case AdFormat::RewardedInterstitial:
      return "rewardedInterstitial";
    case AdFormat::Banner:
      return "banner";
    case AdFormat::MRec:
      return "mrec";
  }
  return "?";
}

bool IsFullscreen(AdFormat format) {
  return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
         format == AdFormat::RewardedInterstitial;
}

const char* AdErrorName(AdErrorCode code) {
  for (const ErrorName& e : kErrorNames) {
    if (e.code == code) return e.name;
  }
  return "UNSPECIFIED";
}

// The match is exact, capitals included: "NO_FILL" gives NoFill, while "no_fill" gives nullopt,
// which stays distinct from a real "UNSPECIFIED".
std::optional<AdErrorCode> AdErrorFromName(std::string_view name) {
  for (const ErrorName& e : kErrorNames) {
    if (name == e.name) return e.code;
  }
  return std::nullopt;
}

// The bare names returned here are the event members, not the enum values. The formats accepted
// must match IsFullscreen; Banner and MRec throw.
FullscreenAdEvents& AdSdk::EventsOf(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return Interstitial;
    case AdFormat::Rewarded:
      return Rewarded;
    case AdFormat::RewardedInterstitial:
      return RewardedInterstitial;
    default:
      throw std::logic_error("not a full-screen ad format");
  }
}

AdViewEvents& AdSdk::ViewEventsOf(AdFormat format) {
  if (format == AdFormat::Banner) return Banner;
  if (format == AdFormat::MRec) return MRec;
  throw std::logic_error("not an ad view format");
}

AdSdk& AdSdk::Current() {
  static NeverReadyAdSdk never;
  return Installed() ? *Installed() : never;
}

void AdSdk::SetCurrent(AdSdk* sdk) {
  Installed() = sdk;
}

}  // namespace denim
