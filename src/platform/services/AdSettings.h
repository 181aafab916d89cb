// The ad settings: the SDK key and the ad units, never built into the code and never logged
// or traced. Read from `ads.json` in the data folder,
//   {"sdkKey": "...", "units": {"Android_Inter": "...", "Android_rewarded": "...", ...}}
// then overridden by the environment: DENIM_ADS_SDK_KEY, and DENIM_ADS_UNIT_<FIELD> for a
// unit (the field as written, e.g. DENIM_ADS_UNIT_Android_Inter, or in capitals,
// DENIM_ADS_UNIT_ANDROID_INTER). A missing file is no settings; a bad one, or one over 1 MB,
// gives one line (naming the file, never a value) and counts as no settings. Unknown unit
// fields are ignored, said in one line however many there are.
//
// A run reads them once and installs them with SetCurrent; the game's side takes Current().
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AdSdk.h"

namespace denim {

struct AdSettings {
  std::string sdkKey;
  std::map<std::string, std::string> units;  // by field name; only the known fields
  // The file was there but refused, said in its line: a missing key is then no news.
  bool fileRefused = false;
  // A developer's run (--ads-debug): the game shows the mediation debugger's button.
  bool debuggerButton = false;

  // The unit fields the game's ad manager has, in its order.
  static const std::vector<std::string>& UnitFields();
  // The format a unit field serves (Android_Inter: interstitial, ...).
  static std::optional<AdFormat> FormatOfField(const std::string& field);

  // The unit of a field, "" when it is not set.
  std::string Unit(const std::string& field) const;
  // The field whose unit is `unit` for `format` ("" when none): the trace names units so.
  std::string FieldOf(AdFormat format, const std::string& unit) const;

  // Reads `dataDir`/ads.json, then the environment.
  static AdSettings Load(const std::string& dataDir);

  // The run's settings; with none installed, none (no key, no units: no ads).
  static const AdSettings& Current();
  // Installs `settings` (not owned; nullptr: none).
  static void SetCurrent(const AdSettings* settings);
};

}  // namespace denim
