/*
 * Gathers the SDK key and ad units from a JSON file and the environment into one AdSettings. Load
 * passes the file's text to ReadFile, throws away whatever a refused file had filled in, then lays
 * the environment on top, so variables count even after a bad file. UnitFields is the single list
 * of valid names that parsing, the environment lookup and FieldOf go by. Current and SetCurrent
 * share one pointer, held in Installed.
 */
#include "platform/services/AdSettings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"

namespace denim {

namespace {
constexpr const char* kFileName = "ads.json";
constexpr const char* kKeyVariable = "DENIM_ADS_SDK_KEY";
constexpr const char* kUnitPrefix = "DENIM_ADS_UNIT_";
// Ten short texts fit in a few hundred bytes; a file past this is not settings, and reading and
// parsing it would hold up the start.
constexpr size_t kMaxFileBytes = 1u << 20;
constexpr size_t kEchoBytes = 40;

std::string Upper(std::string s) {
  // toupper is undefined for a negative char, hence the cast to unsigned first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Unset gives nullopt, but a variable set to nothing gives "", so an empty variable still
// overrides the file.
std::optional<std::string> Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

// A field name from the file as a log line may show it: cut short, no control bytes.
std::string Echo(const std::string& field) {
  std::string out = "\"";
  for (size_t i = 0; i < field.size() && i < kEchoBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    // A newline in a field name would otherwise break the message over two lines.
    out.push_back(c < 0x20 || c == 0x7F ? '?' : field[i]);
  }
  // The dots stand outside the quotes, which tells a cut name from one that itself ends in dots.
  return out + (field.size() > kEchoBytes ? "\"..." : "\"");
}

// Returns a reference to the pointer, so SetCurrent can assign through it.
const AdSettings*& Installed() {
  static const AdSettings* installed = nullptr;
  return installed;
}

bool IsKnownField(const std::string& field) {
  for (const std::string& f : AdSettings::UnitFields()) {
    if (f == field) return true;
  }
  return false;
}

// Fills `s` from the file's text; false (with one line) when it is not the expected shape.
bool ReadFile(const std::string& label, const std::string& text, AdSettings& s) {
  // With the last argument false, a syntax error throws nothing and comes back as a discarded
  // value.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("ads: " + label + " is not a JSON object; ads are off");
    return false;
  }
  // `j` is const, and [] on a const object needs the key to exist, so contains comes first.
  if (j.contains("sdkKey")) {
    if (!j["sdkKey"].is_string()) {
      Log::Error("ads: " + label + ": sdkKey is not a text; ads are off");
      return false;
    }
    // Written before the units are checked: on a later false, `s` is half filled and the caller
    // must reset it.
    s.sdkKey = j["sdkKey"].get<std::string>();
  }
  if (!j.contains("units")) return true;
  if (!j["units"].is_object()) {
    Log::Error("ads: " + label + ": units is not an object; ads are off");
    return false;
  }
  size_t unknown = 0;
  std::string firstUnknown;
  for (const auto& [field, value] : j["units"].items()) {
    // Checked ahead of the value's type, so an unknown field is skipped whatever it holds and
    // cannot turn ads off.
    if (!IsKnownField(field)) {
      if (unknown++ == 0) firstUnknown = field;
      continue;
    }
    if (!value.is_string()) {
      Log::Error("ads: " + label + ": the unit " + field + " is not a text; ads are off");
      return false;
    }
    s.units[field] = value.get<std::string>();
  }
  // However many there are, one line: the count and the first (a typo is usually alone).
  if (unknown == 1) {
    Log::Warning("ads: " + label + ": unknown unit field " + Echo(firstUnknown) + " ignored");
  } else if (unknown > 1) {
    Log::Warning("ads: " + label + ": " + std::to_string(unknown) +
                 " unknown unit fields ignored, the first " + Echo(firstUnknown));
  }
  return true;
}
}  // namespace

const std::vector<std::string>& AdSettings::UnitFields() {
  static const std::vector<std::string> kFields = {
      "Android_banner",    "Android_Inter", "Android_rewarded", "Android_rewardedInter",
      "Android_MRec",      "IOS_banner",    "IOS_Inter",        "IOS_rewarded",
      "IOS_rewardedInter", "IOS_MRec"};
  return kFields;
}

std::optional<AdFormat> AdSettings::FormatOfField(const std::string& field) {
  const size_t cut = field.find('_');
  if (cut == std::string::npos || !IsKnownField(field)) return std::nullopt;
  // The whole rest is compared, so "Android_rewardedInter" gives "rewardedInter" and is not taken
  // for "rewarded" or "Inter".
  const std::string kind = field.substr(cut + 1);
  if (kind == "banner") return AdFormat::Banner;
  if (kind == "Inter") return AdFormat::Interstitial;
  if (kind == "rewarded") return AdFormat::Rewarded;
  if (kind == "rewardedInter") return AdFormat::RewardedInterstitial;
  if (kind == "MRec") return AdFormat::MRec;
  return std::nullopt;
}

std::string AdSettings::Unit(const std::string& field) const {
  const auto it = units.find(field);
  return it == units.end() ? std::string() : it->second;
}

std::string AdSettings::FieldOf(AdFormat format, const std::string& unit) const {
  // Unit answers "" for a field that is not set, so an empty unit would otherwise match the first
  // unset field of the format.
  if (unit.empty()) return {};
  for (const std::string& field : UnitFields()) {
    // The first match in UnitFields order wins: a unit used for both platforms is named by its
    // Android field.
    if (FormatOfField(field) == format && Unit(field) == unit) return field;
  }
  return {};
}

AdSettings AdSettings::Load(const std::string& dataDir) {
  AdSettings s;
  const std::string path = dataDir + "/" + kFileName;
  std::string text;
  if (Files::ReadAll(path, text, kMaxFileBytes)) {
    if (!ReadFile(Files::TraceLabel(path), text, s)) {
      // Drops a key or units read before the fault; the flag is set afterwards, since the reset
      // would clear it.
      s = AdSettings{};
      s.fileRefused = true;
    }
  } else if (errno == EFBIG) {
    Log::Error("ads: " + Files::TraceLabel(path) + " is over 1 MB, not ad settings; ads are off");
    s.fileRefused = true;
  } else if (errno != ENOENT) {
    Log::Error("ads: cannot read " + Files::TraceLabel(path) + "; ads are off");
    s.fileRefused = true;
  }
  if (auto key = Env(kKeyVariable)) s.sdkKey = *key;
  for (const std::string& field : UnitFields()) {
    // The exact spelling wins, even when set to nothing; the capitals are tried only when it is
    // unset.
    if (auto v = Env(kUnitPrefix + field)) {
      s.units[field] = *v;
    } else if (auto upper = Env(kUnitPrefix + Upper(field))) {
      s.units[field] = *upper;
    }
  }
  return s;
}

const AdSettings& AdSettings::Current() {
  static const AdSettings none;
  return Installed() ? *Installed() : none;
}

void AdSettings::SetCurrent(const AdSettings* settings) {
  // Only the pointer is kept, so the settings must outlive their use through Current, and later
  // changes to them show there.
  Installed() = settings;
}

}  // namespace denim
