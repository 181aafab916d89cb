// A recording ad SDK for tests of the game's ad code: every call is kept in order, is-ready
// answers what the test made ready, and the test decides every event, which is delivered as
// the real SDK's are: at step 5 of a later frame (Attach to the test's World), or at once
// through Deliver() for tests without frames.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AdSdk.h"
#include "platform/services/CallbackQueue.h"

namespace denim {

class World;

class RecordingAdSdk final : public AdSdk {
 public:
  struct Call {
    std::string name;  // setKey, init, load, isReady, show, create, setBackground, showView,
                       // hideView, debugger
    std::optional<AdFormat> format;
    std::string unit;  // the key for setKey
    friend bool operator==(const Call&, const Call&) = default;
  };

  void Attach(World& world) { queue_.Attach(world); }
  // Runs every posted event now, whatever the frame (tests without a World's frames).
  void Deliver();

  const std::vector<Call>& Calls() const { return calls_; }
  // The calls with that name, in order.
  std::vector<Call> CallsNamed(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }
  const std::string& Key() const { return key_; }

  // --- what the test makes the SDK report (posted, see above) ---
  void CompleteInitialization();
  // Ready after delivery; IsReady is true until the ad is shown.
  void ReportLoaded(AdFormat format, const std::string& unit);
  void ReportLoadFailed(AdFormat format, const std::string& unit, AdErrorCode code);
  void ReportDisplayFailed(AdFormat format, const std::string& unit, AdErrorCode code);
  void ReportDisplayed(AdFormat format, const std::string& unit);
  void ReportClicked(AdFormat format, const std::string& unit);
  void ReportReward(AdFormat format, const std::string& unit, AdReward reward = {"reward", 1});
  void ReportHidden(AdFormat format, const std::string& unit);
  void ReportRevenuePaid(AdFormat format, const std::string& unit);
  // Makes a unit ready (or not) at once, without an event.
  void SetReady(AdFormat format, const std::string& unit, bool ready);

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

 private:
  void Record(const std::string& name, std::optional<AdFormat> format, const std::string& unit);
  AdInfo Info(AdFormat format, const std::string& unit) const { return {unit, format, "Fake", 0}; }

  std::vector<Call> calls_;
  std::set<std::pair<AdFormat, std::string>> ready_;
  std::string key_;
  bool initialized_ = false;
  CallbackQueue queue_;
};

}  // namespace denim
