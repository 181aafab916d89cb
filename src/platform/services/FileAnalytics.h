// The analytics SDK of desktop and headless runs: each event is one JSON line appended to a
// file (`analytics.jsonl` in the data folder), written before the call returns, and an
// `analytics` trace event. A file that cannot be written gives one error line and the game
// goes on (the event still reaches the trace).
#pragma once

#include <string>

#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AppendFile.h"

namespace denim {

class FileAnalytics final : public AnalyticsSdk {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit FileAnalytics(std::string path) : file_(std::move(path)) {}

  void Initialize() override;
  void NewProgressionEvent(ProgressionStatus status, const std::string& name) override;
  void NewBusinessEventGooglePlay(const std::string& currency, int amount,
                                  const std::string& itemType, const std::string& itemId,
                                  const std::string& cartType, const std::string& receipt,
                                  const std::string& signature) override;

  const std::string& Path() const { return file_.Path(); }

 private:
  void Send(const Json& record);

  AppendFile file_;
};

// A recording analytics SDK for tests: keeps every record in order (and traces them).
class RecordingAnalytics final : public AnalyticsSdk {
 public:
  void Initialize() override;
  void NewProgressionEvent(ProgressionStatus status, const std::string& name) override;
  void NewBusinessEventGooglePlay(const std::string& currency, int amount,
                                  const std::string& itemType, const std::string& itemId,
                                  const std::string& cartType, const std::string& receipt,
                                  const std::string& signature) override;

  std::vector<Json> records;
};

}  // namespace denim
