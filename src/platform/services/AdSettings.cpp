/*
 * Builds the ad settings in two layers: the JSON file fills a fresh AdSettings, then environment
 * variables overwrite single values. The file layer is all or nothing, since a bad shape discards
 * what was already read from it, but the environment is applied in either case. The list in
 * UnitFields drives the rest: it decides which file entries are kept, which variables are looked
 * up and which fields a unit can be traced back to.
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

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::optional<std::string> Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  // Only an unset variable gives nullopt. One that is set but empty gives an empty text, which
  // still replaces the file's value.
  if (!v) return std::nullopt;
  return std::string(v);
}

bool IsKnownField(const std::string& field) {
  for (const std::string& f : AdSettings::UnitFields()) {
    if (f == field) return true;
  }
  return false;
}

// Fills `s` from the file's text; false (with one line) when it is not the expected shape.
bool ReadFile(const std::string& label, const std::string& text, AdSettings& s) {
  // With exceptions turned off, malformed text gives a discarded value instead of a throw.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("ads: " + label + " is not a JSON object; ads are off");
    return false;
  }
  // On a const JSON object, operator[] needs the key to exist, so contains has to come first.
  if (j.contains("sdkKey")) {
    if (!j["sdkKey"].is_string()) {
      Log::Error("ads: " + label + ": sdkKey is not a text; ads are off");
      return false;
    }
    s.sdkKey = j["sdkKey"].get<std::string>();
  }
  if (!j.contains("units")) return true;
  if (!j["units"].is_object()) {
    Log::Error("ads: " + label + ": units is not an object; ads are off");
    return false;
  }
  for (const auto& [field, value] : j["units"].items()) {
    if (!IsKnownField(field)) {
      Log::Warning("ads: " + label + ": unknown unit field \"" + field + "\" ignored");
      continue;
    }
    if (!value.is_string()) {
      Log::Error("ads: " + label + ": the unit " + field + " is not a text; ads are off");
      return false;
    }
    s.units[field] = value.get<std::string>();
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
  // The part after the first underscore is compared whole, so "IOS_rewardedInter" gives
  // "rewardedInter" and is not taken for "rewarded".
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
  // Unit gives "" for a field that is not set, so without this check an empty unit would match the
  // first unset field of the format.
  if (unit.empty()) return {};
  for (const std::string& field : UnitFields()) {
    // When two fields of one format share a unit, the earlier in UnitFields wins, so Android comes
    // before IOS.
    if (FormatOfField(field) == format && Unit(field) == unit) return field;
  }
  return {};
}

AdSettings AdSettings::Load(const std::string& dataDir) {
  AdSettings s;
  const std::string path = dataDir + "/" + kFileName;
  std::string text;
  if (Files::ReadAll(path, text)) {
    // ReadFile may have stored the key and some units before it met the bad entry, so they are all
    // dropped here.
    if (!ReadFile(Files::TraceLabel(path), text, s)) s = AdSettings{};
  } else if (errno != ENOENT) {
    Log::Error("ads: cannot read " + Files::TraceLabel(path) + "; ads are off");
  }
  if (auto key = Env(kKeyVariable)) s.sdkKey = *key;
  for (const std::string& field : UnitFields()) {
    // The field as written wins; the capitals are tried only when that variable is unset.
    if (auto v = Env(kUnitPrefix + field)) {
      s.units[field] = *v;
    } else if (auto upper = Env(kUnitPrefix + Upper(field))) {
      s.units[field] = *upper;
    }
  }
  return s;
}

}  // namespace denim
