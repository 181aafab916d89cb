// The analytics SDK as the game sees it: initialise, progression events (a status and a name)
// and Google Play business events (seven values). Nothing is returned; the game relies on no
// result. The run installs its SDK with SetCurrent; with none installed, events go nowhere.
#pragma once

#include <string>
#include <vector>

#include "platform/Trace.h"

namespace denim {

enum class ProgressionStatus : uint8_t { Start, Complete, Fail };
// "Start", "Complete", "Fail".
const char* ProgressionStatusName(ProgressionStatus status);

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;

  virtual void Initialize() = 0;
  virtual void NewProgressionEvent(ProgressionStatus status, const std::string& name) = 0;
  virtual void NewBusinessEventGooglePlay(const std::string& currency, int amount,
                                          const std::string& itemType, const std::string& itemId,
                                          const std::string& cartType, const std::string& receipt,
                                          const std::string& signature) = 0;

  static AnalyticsSdk& Current();
  static void SetCurrent(AnalyticsSdk* sdk);  // not owned; nullptr: events go nowhere

  // The record of each call, as the file stores it (one JSON object a line).
  static Json InitializeRecord();
  static Json ProgressionRecord(ProgressionStatus status, const std::string& name);
  static Json BusinessRecord(const std::string& currency, int amount, const std::string& itemType,
                             const std::string& itemId, const std::string& cartType,
                             const std::string& receipt, const std::string& signature);
  // The trace's `analytics` event of a record: the same fields, except that a purchase's
  // receipt and signature are not copied into the trace (only whether one was given).
  static void TraceRecord(const Json& record);
};

}  // namespace denim
