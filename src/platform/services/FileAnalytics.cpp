/*
 * Provides two analytics SDKs that build the same records: one appends each to a file as a line of
 * JSON, the other keeps them in memory. Both also send each record to the trace, where the receipt
 * and signature are reduced.
 */
#include "platform/services/FileAnalytics.h"

namespace denim {

void FileAnalytics::Send(const Json& record) {
  TraceRecord(record);
  // Indent -1 keeps the record on one line, and invalid UTF-8 is replaced instead of making dump
  // throw. The result of Append is ignored, so a failed write does not reach the game.
  file_.Append(record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

void FileAnalytics::Initialize() {
  Send(InitializeRecord());
}

void FileAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& name) {
  Send(ProgressionRecord(status, name));
}

void FileAnalytics::NewBusinessEventGooglePlay(
    const std::string& currency, int amount, const std::string& itemType, const std::string& itemId,
    const std::string& cartType, const std::string& receipt, const std::string& signature) {
  Send(BusinessRecord(currency, amount, itemType, itemId, cartType, receipt, signature));
}

void RecordingAnalytics::Initialize() {
  records.push_back(InitializeRecord());
  TraceRecord(records.back());
}

void RecordingAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& name) {
  records.push_back(ProgressionRecord(status, name));
  TraceRecord(records.back());
}

void RecordingAnalytics::NewBusinessEventGooglePlay(
    const std::string& currency, int amount, const std::string& itemType, const std::string& itemId,
    const std::string& cartType, const std::string& receipt, const std::string& signature) {
  records.push_back(
      BusinessRecord(currency, amount, itemType, itemId, cartType, receipt, signature));
  TraceRecord(records.back());
}

}  // namespace denim
