// The ad-mediation SDK of desktop and headless runs: a simulated network. Loads answer after
// the profile's latency and fill with its seeded chance (else fail with its error code);
// a shown interstitial or rewarded ad is the AdOverlay card with a countdown, after which
// AdCloseButton shows; a rewarded ad reports its reward only when watched to the end (closing
// it early with AdSkipButton pays nothing); the banner is the BannerAd strip; the mediation
// debugger lists the ad units and their states. Every call and delivered event is an `ad`
// trace event; units appear by their setting name, the key never appears.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AdNetworkProfile.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/AdSdk.h"
#include "platform/services/AdSettings.h"
#include "platform/services/CallbackQueue.h"

namespace denim {

class World;

class SimulatedAdNetwork final : public AdSdk {
 public:
  // A banner whose load failed tries again after this long (the network's own refresh).
  static constexpr double kViewRetrySeconds = 30;

  SimulatedAdNetwork(AdNetworkProfile spec, AdSettings settings);
  ~SimulatedAdNetwork() override;

  // Delivers the events and runs the countdown at step 5 of `world`'s frames.
  void Attach(World& world);

  void SetSdkKey(const std::string& key) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }
  void Load(AdFormat format, const std::string& unit) override;
  bool IsReady(AdFormat format, const std::string& unit) override;
  void Show(AdFormat format, const std::string& unit) override;
  void CreateAdView(AdFormat format, const std::string& unit, AdViewPosition at) override;
  void SetAdViewBackgroundColor(AdFormat format, const std::string& unit, Color c) override;
  void ShowAdView(AdFormat format, const std::string& unit) override;
  void HideAdView(AdFormat format, const std::string& unit) override;
  void ShowMediationDebugger() override;

  // What the player sees; tests read it.
  const AdOverlay& Overlay() const { return overlay_; }
  // Seconds left of the shown ad's countdown; nullopt when no full-screen ad shows.
  std::optional<double> CountdownLeft() const;
  // The debugger's lines, as it shows them.
  std::vector<std::string> DebuggerLines() const;

  // The overlay's controls (tests may call them as the presses would).
  void PressClose();
  void PressSkip();
  void PressLearnMore();
  void PressBanner();

 private:
  enum class UnitState : uint8_t { Idle, Loading, Ready, Failed };
  struct UnitSlot {
    UnitState state = UnitState::Idle;
    AdErrorCode error = AdErrorCode::Unspecified;
  };
  struct View {
    bool created = false;
    bool loaded = false;
    bool loading = false;
    bool shown = false;
    bool paid = false;  // one revenue event per impression
    Color background = Color::White();
  };
  struct ShownAd {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    double started = 0;
    double watch = 0;
    bool watched = false;
  };
  using Key = std::pair<AdFormat, std::string>;

  void Tick();
  // `ready`: the answer of an is-ready call (-1: none).
  void TraceCall(const char* call, std::optional<AdFormat> format, const std::string& unit,
                 int ready = -1) const;
  void TraceEvent(const char* event, AdFormat format, const std::string& unit,
                  const AdErrorCode* error = nullptr) const;
  std::string UnitLabel(AdFormat format, const std::string& unit) const;
  AdInfo InfoOf(AdFormat format, const std::string& unit) const;
  bool Fills();
  double Draw();
  void FailLoad(AdFormat format, const std::string& unit, AdErrorCode code, double delay);
  void FailDisplay(AdFormat format, const std::string& unit, AdErrorCode code);
  void LoadView(AdFormat format, const std::string& unit);
  void PayViewRevenue(AdFormat format, const std::string& unit);
  void RefreshBanner();
  void CloseShown(bool pressedClose);
  std::string StateText(AdFormat format, const std::string& unit) const;
  static double Now();

  AdNetworkProfile spec_;
  AdSettings settings_;
  std::string key_;
  bool initialized_ = false;
  bool initialising_ = false;
  bool refusedLogged_ = false;
  uint64_t rng_;
  std::map<Key, UnitSlot> units_;
  std::map<Key, View> views_;
  std::optional<ShownAd> shown_;
  CallbackQueue queue_;
  AdOverlay overlay_;
  std::shared_ptr<SimulatedAdNetwork*> token_;
};

}  // namespace denim
