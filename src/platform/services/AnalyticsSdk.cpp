/*
 * Holds the process-wide analytics SDK and builds the JSON records that describe its calls. The
 * record builders are static and keep no state, so different SDKs can produce the same fields. A
 * business record carries the full receipt and signature; TraceRecord reduces them before anything
 * reaches the trace, so a record should go to the trace through it and not straight to
 * Trace::Emit.
 */
#include "platform/services/AnalyticsSdk.h"

namespace denim {

namespace {
class SilentAnalytics final : public AnalyticsSdk {
 public:
  void Initialize() override {}
  void NewProgressionEvent(ProgressionStatus, const std::string&) override {}
  void NewBusinessEventGooglePlay(const std::string&, int, const std::string&, const std::string&,
                                  const std::string&, const std::string&,
                                  const std::string&) override {}
};

AnalyticsSdk*& Installed() {
  static AnalyticsSdk* sdk = nullptr;
  return sdk;
}
}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "Start";
    case ProgressionStatus::Complete:
      return "Complete";
    case ProgressionStatus::Fail:
      return "Fail";
  }
  return "?";
}

AnalyticsSdk& AnalyticsSdk::Current() {
  // Built on first use and kept for the whole run, so the reference returned stays valid when no
  // SDK is installed.
  static SilentAnalytics silent;
  return Installed() ? *Installed() : silent;
}

void AnalyticsSdk::SetCurrent(AnalyticsSdk* sdk) {
  Installed() = sdk;
}

Json AnalyticsSdk::InitializeRecord() {
  return Json{{"event", "initialize"}};
}

Json AnalyticsSdk::ProgressionRecord(ProgressionStatus status, const std::string& name) {
  return Json{{"event", "progression"}, {"status", ProgressionStatusName(status)}, {"name", name}};
}

Json AnalyticsSdk::BusinessRecord(const std::string& currency, int amount,
                                  const std::string& itemType, const std::string& itemId,
                                  const std::string& cartType, const std::string& receipt,
                                  const std::string& signature) {
  return Json{{"event", "business"},  {"store", "google_play"}, {"currency", currency},
              {"amount", amount},     {"itemType", itemType},   {"itemId", itemId},
              {"cartType", cartType}, {"receipt", receipt},     {"signature", signature}};
}

void AnalyticsSdk::TraceRecord(const Json& record) {
  // Works on a copy, so the caller's record keeps its receipt and signature.
  Json fields = record;
  for (const char* secret : {"receipt", "signature"}) {
    // Each text becomes a boolean: "abc" turns into true and "" into false. The value must be a
    // text, since get throws on another type; records without these fields pass unchanged.
    if (fields.contains(secret)) fields[secret] = !fields[secret].get<std::string>().empty();
  }
  Trace::Emit("analytics", fields);
}

}  // namespace denim
