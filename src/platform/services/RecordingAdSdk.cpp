/*
 * Keeps two separate tracks: calls from the game are logged the moment they arrive, while events
 * go through the callback queue and reach handlers later. Nothing links the two, so a logged load
 * or show raises no event until the test asks for one with a Report method. The set of ready units
 * joins them: a delivered load or SetReady adds a unit, and Show takes it out. Full-screen formats
 * and ad views have separate event groups, so reports that suit both pick the group when the
 * callback runs.
 */
#include "platform/services/RecordingAdSdk.h"

namespace denim {

// The loop runs until nothing is pending, so an event that a handler posts during delivery is run
// by the same call.
void RecordingAdSdk::Deliver() {
  // Posted callbacks wait for a later frame; a forced pump runs them all now.
  while (queue_.Pending() > 0) queue_.PumpAll();
}

std::vector<RecordingAdSdk::Call> RecordingAdSdk::CallsNamed(const std::string& name) const {
  std::vector<Call> out;
  for (const Call& c : calls_) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

void RecordingAdSdk::Record(const std::string& name, std::optional<AdFormat> format,
                            const std::string& unit) {
  calls_.push_back(Call{name, format, unit});
}

// The flag changes inside the callback, before the event, so IsInitialized is still false after
// InitializeSdk and already true for the event's handlers.
void RecordingAdSdk::CompleteInitialization() {
  queue_.Post([this] {
    initialized_ = true;
    OnSdkInitializedEvent.Invoke(SdkConfiguration{true});
  });
}

void RecordingAdSdk::ReportLoaded(AdFormat format, const std::string& unit) {
  queue_.Post([this, format, unit] {
    if (IsFullscreen(format)) {
      // The unit becomes ready before the handlers run, so a handler that asks IsReady or calls
      // Show at once finds the ad there. Ad views have no ready state and skip this.
      ready_.insert({format, unit});
      EventsOf(format).OnAdLoadedEvent.Invoke(unit, Info(format, unit));
    } else {
      ViewEventsOf(format).OnAdLoadedEvent.Invoke(unit, Info(format, unit));
    }
  });
}

void RecordingAdSdk::ReportLoadFailed(AdFormat format, const std::string& unit, AdErrorCode code) {
  queue_.Post([this, format, unit, code] {
    const AdErrorInfo error{code, AdErrorName(code)};
    if (IsFullscreen(format)) {
      EventsOf(format).OnAdLoadFailedEvent.Invoke(unit, error);
    } else {
      ViewEventsOf(format).OnAdLoadFailedEvent.Invoke(unit, error);
    }
  });
}

// Goes straight to the full-screen events with no format check, so pass a full-screen format; the
// same holds for the displayed, reward and hidden reports. Readiness is left as it was.
void RecordingAdSdk::ReportDisplayFailed(AdFormat format, const std::string& unit,
                                         AdErrorCode code) {
  queue_.Post([this, format, unit, code] {
    EventsOf(format).OnAdDisplayFailedEvent.Invoke(unit, AdErrorInfo{code, AdErrorName(code)},
                                                   Info(format, unit));
  });
}

void RecordingAdSdk::ReportDisplayed(AdFormat format, const std::string& unit) {
  queue_.Post([this, format, unit] {
    EventsOf(format).OnAdDisplayedEvent.Invoke(unit, Info(format, unit));
  });
}

void RecordingAdSdk::ReportClicked(AdFormat format, const std::string& unit) {
  queue_.Post([this, format, unit] {
    if (IsFullscreen(format)) {
      EventsOf(format).OnAdClickedEvent.Invoke(unit, Info(format, unit));
    } else {
      ViewEventsOf(format).OnAdClickedEvent.Invoke(unit, Info(format, unit));
    }
  });
}

// Posts the reward alone. A test of a watched ad must report the hidden event as well, and one of
// a skipped ad reports just the hidden event.
void RecordingAdSdk::ReportReward(AdFormat format, const std::string& unit, AdReward reward) {
  queue_.Post([this, format, unit, reward] {
    EventsOf(format).OnAdReceivedRewardEvent.Invoke(unit, reward, Info(format, unit));
  });
}

void RecordingAdSdk::ReportHidden(AdFormat format, const std::string& unit) {
  queue_.Post(
      [this, format, unit] { EventsOf(format).OnAdHiddenEvent.Invoke(unit, Info(format, unit)); });
}

void RecordingAdSdk::ReportRevenuePaid(AdFormat format, const std::string& unit) {
  queue_.Post([this, format, unit] {
    if (IsFullscreen(format)) {
      EventsOf(format).OnAdRevenuePaidEvent.Invoke(unit, Info(format, unit));
    } else {
      ViewEventsOf(format).OnAdRevenuePaidEvent.Invoke(unit, Info(format, unit));
    }
  });
}

// Repeating a call changes nothing, since the set holds a unit once and erasing a missing one has
// no effect.
void RecordingAdSdk::SetReady(AdFormat format, const std::string& unit, bool ready) {
  if (ready) {
    ready_.insert({format, unit});
  } else {
    ready_.erase({format, unit});
  }
}

void RecordingAdSdk::SetSdkKey(const std::string& key) {
  key_ = key;
  Record("setKey", std::nullopt, "");
}

void RecordingAdSdk::InitializeSdk() {
  Record("init", std::nullopt, "");
}

void RecordingAdSdk::Load(AdFormat format, const std::string& unit) {
  Record("load", format, unit);
}

// Asking is logged too, so a test that compares the whole call list must count each query.
bool RecordingAdSdk::IsReady(AdFormat format, const std::string& unit) {
  Record("isReady", format, unit);
  return ready_.count({format, unit}) > 0;
}

// The ad is used up here, not when an event arrives: after a load, IsReady gives true, then Show,
// then false until the next load.
void RecordingAdSdk::Show(AdFormat format, const std::string& unit) {
  Record("show", format, unit);
  ready_.erase({format, unit});
}

// The position is dropped, as is the colour in SetAdViewBackgroundColor, so a test can check that
// the call came but not those values.
void RecordingAdSdk::CreateAdView(AdFormat format, const std::string& unit, AdViewPosition) {
  Record("create", format, unit);
}

void RecordingAdSdk::SetAdViewBackgroundColor(AdFormat format, const std::string& unit, Color) {
  Record("setBackground", format, unit);
}

void RecordingAdSdk::ShowAdView(AdFormat format, const std::string& unit) {
  Record("showView", format, unit);
}

void RecordingAdSdk::HideAdView(AdFormat format, const std::string& unit) {
  Record("hideView", format, unit);
}

void RecordingAdSdk::ShowMediationDebugger() {
  Record("debugger", std::nullopt, "");
}

}  // namespace denim
