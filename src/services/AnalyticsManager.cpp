/*
 * Keeps one reachable reporter per scene and turns calls into progression and purchase events for
 * the analytics SDK. Awake claims the static reference, Start initialises the SDK, and the report
 * methods then look the SDK up afresh at each call, so they hold no state of their own.
 */
#include "services/AnalyticsManager.h"

#include "platform/Log.h"
#include "platform/services/AnalyticsSdk.h"

namespace denim {

Ref<AnalyticsManager> AnalyticsManager::instance;

// Neither copy destroys itself nor survives a load: every level has its own reporter.
void AnalyticsManager::Awake() {
  if (instance && instance.Get() != this) {
    // Returning here only skips the claim: the component stays alive, so its Start still runs.
    Log::Warning(kSingletonWarning);
    return;
  }
  instance = Ref<AnalyticsManager>(this);
}

void AnalyticsManager::Start() {
  AnalyticsSdk& sdk = AnalyticsSdk::Current();
  // Initialisation comes before the first event; the methods below do not initialise the SDK
  // themselves, so they count on a Start having run.
  sdk.Initialize();
  sdk.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
}

void AnalyticsManager::ReportEventComplete(const std::string& eventName) {
  AnalyticsSdk::Current().NewProgressionEvent(ProgressionStatus::Complete, eventName);
}

void AnalyticsManager::ReportEventFail(const std::string& eventName) {
  AnalyticsSdk::Current().NewProgressionEvent(ProgressionStatus::Fail, eventName);
}

void AnalyticsManager::TrackIAP(const std::string& currency, int amount,
                                const std::string& itemType, const std::string& itemId,
                                const std::string& cartType, const std::string& receipt,
                                const std::string& signature) {
  AnalyticsSdk::Current().NewBusinessEventGooglePlay(currency, amount, itemType, itemId, cartType,
                                                     receipt, signature);
}

}  // namespace denim
