// The --ads spec and the ad settings (ads.json and the environment).
#include "platform/services/AdSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/services/AdNetworkProfile.h"
#include "support/FileTestSupport.h"
#include "support/ScopedEnv.h"

namespace denim {
namespace {

// Parse answers a spec that tests false on failure and puts the reason in error, so the assert
// prints that reason.
TEST(AdNetworkProfileTest, ReadsEveryKey) {
  std::string error;
  auto spec = AdNetworkProfile::Parse(
      "fill=0.7,latency=0.25,seed=3,watch=2,error=NETWORK_ERROR,showfail=0.1", error);
  ASSERT_TRUE(spec) << error;
  EXPECT_DOUBLE_EQ(spec->fill, 0.7);
  EXPECT_DOUBLE_EQ(spec->latency, 0.25);
  EXPECT_EQ(spec->seed, 3u);
  // One watch value covers both formats, although their defaults differ: 3 seconds for an
  // interstitial and 5 for a rewarded ad.
  EXPECT_DOUBLE_EQ(spec->WatchSeconds(AdFormat::Interstitial), 2);
  EXPECT_DOUBLE_EQ(spec->WatchSeconds(AdFormat::Rewarded), 2);
  EXPECT_EQ(spec->error, AdErrorCode::NetworkError);
  EXPECT_DOUBLE_EQ(spec->showFail, 0.1);
  EXPECT_FALSE(spec->none);
}

TEST(AdNetworkProfileTest, DefaultsAndNone) {
  const AdNetworkProfile d;
  EXPECT_DOUBLE_EQ(d.fill, 1);
  EXPECT_DOUBLE_EQ(d.latency, 0.5);
  EXPECT_DOUBLE_EQ(d.WatchSeconds(AdFormat::Interstitial), 3);
  EXPECT_DOUBLE_EQ(d.WatchSeconds(AdFormat::Rewarded), 5);
  EXPECT_DOUBLE_EQ(d.WatchSeconds(AdFormat::RewardedInterstitial), 5);
  std::string error;
  // The bare word none is a whole spec on its own, without key=value, and it brings NoNetwork as
  // its error code.
  auto none = AdNetworkProfile::Parse("none", error);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->none);
  EXPECT_EQ(none->error, AdErrorCode::NoNetwork);
}

TEST(AdNetworkProfileTest, BadSpecsSayWhatIsWrongInOneLine) {
  // Each spec is paired with a fragment of its message, so the rest of the wording may change
  // freely. The numbers nan and inf are refused like any other bad value, a trailing comma counts
  // as an empty item, and None with a capital is not the word none.
  const struct {
    const char* spec;
    const char* says;
  } cases[] = {
      {"", "key=value"},
      {"fill", "not key=value"},
      {"fill=1.5", "fill must be"},
      {"fill=-0.1", "fill must be"},
      {"fill=abc", "fill must be"},
      {"latency=-1", "latency must be"},
      {"latency=nan", "latency must be"},
      {"watch=inf", "watch must be"},
      {"seed=-3", "seed must be"},
      {"seed=1.5", "seed must be"},
      {"error=SOMETHING", "no error code named \"SOMETHING\""},
      {"colour=red", "unknown key \"colour\""},
      {"fill=1,fill=0", "fill given twice"},
      {"fill=1,", "not key=value"},
      {"None", "not key=value"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AdNetworkProfile::Parse(c.spec, error)) << c.spec;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.spec << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(AdErrorNamesTest, EveryCodeHasANameThatReadsBack) {
  // Walks the codes by their integer values from 0, so they must stay without gaps and
  // DisplayFailed must stay last: a code added after it would not be checked.
  for (int i = 0; i <= static_cast<int>(AdErrorCode::DisplayFailed); ++i) {
    const auto code = static_cast<AdErrorCode>(i);
    EXPECT_EQ(AdErrorFromName(AdErrorName(code)), code) << AdErrorName(code);
  }
}

using test::ScopedEnv;

// Gives each test a temporary data folder and an environment without ad variables. Tests write
// ads.json with Write(), call Load on the same folder, then compare the settings and the captured
// log lines.
class AdSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Files::SetRoots(dir / "data", dir / "cache", dir / "pictures");
    // The environment wins over the file, so a variable left in the shell that runs the tests
    // would change their results. The interstitial unit is cleared in both spellings, since Load
    // takes a field's name as written or in capitals.
    for (const char* v : {"DENIM_ADS_SDK_KEY", "DENIM_ADS_UNIT_Android_Inter",
                          "DENIM_ADS_UNIT_ANDROID_INTER", "DENIM_ADS_UNIT_ANDROID_REWARDED"}) {
      ::unsetenv(v);
    }
  }
  void Write(const std::string& text) { test::WriteFile(dir / "data/ads.json", text); }

  test::TraceCapture trace;
  test::TempDir dir;
};

TEST_F(AdSettingsTest, ReadsTheFileAndTheEnvironmentWins) {
  Write(R"({"sdkKey": "file-key-1", "units": {"Android_Inter": "file-inter",
           "Android_rewarded": "file-rewarded", "IOS_banner": "ios-banner"}})");
  AdSettings s = AdSettings::Load(dir / "data");
  EXPECT_EQ(s.sdkKey, "file-key-1");
  EXPECT_EQ(s.Unit("Android_Inter"), "file-inter");
  EXPECT_EQ(s.Unit("IOS_banner"), "ios-banner");
  EXPECT_EQ(s.Unit("Android_banner"), "");
  // FieldOf goes the other way, from a unit's value back to its field name, and finds it only
  // among the fields of the given format.
  EXPECT_EQ(s.FieldOf(AdFormat::Rewarded, "file-rewarded"), "Android_rewarded");
  EXPECT_EQ(s.FieldOf(AdFormat::Interstitial, "file-rewarded"), "") << "the format counts";

  // These three stay set until the test ends, so the second Load sees the same file with the
  // environment on top. One unit variable has the field's own casing and the other is all
  // capitals; both must reach their field.
  ScopedEnv key("DENIM_ADS_SDK_KEY", "env-key-2");
  ScopedEnv inter("DENIM_ADS_UNIT_Android_Inter", "env-inter");
  ScopedEnv rewarded("DENIM_ADS_UNIT_ANDROID_REWARDED", "env-rewarded");
  s = AdSettings::Load(dir / "data");
  EXPECT_EQ(s.sdkKey, "env-key-2");
  EXPECT_EQ(s.Unit("Android_Inter"), "env-inter");
  EXPECT_EQ(s.Unit("Android_rewarded"), "env-rewarded");
  EXPECT_TRUE(test::TraceCapture::LogLines().empty());
}

TEST_F(AdSettingsTest, NoFileIsNoSettingsWithoutALine) {
  const AdSettings s = AdSettings::Load(dir / "data");
  EXPECT_EQ(s.sdkKey, "");
  EXPECT_TRUE(s.units.empty());
  // A missing file is not a refused one: the settings are just as empty, but the flag stays false
  // and nothing is logged.
  EXPECT_FALSE(s.fileRefused);
  EXPECT_TRUE(test::TraceCapture::LogLines().empty());
}

TEST_F(AdSettingsTest, ABadFileGivesOneLineThatNamesNoValue) {
  // A file counts whole or not at all: the last two hold a usable sdkKey, yet it is dropped along
  // with the bad units. The string values to be kept out of the log contain "secret", so one
  // search finds a leak of either the key or a unit.
  const char* files[] = {
      R"(not json "secret-key-9")",
      R"(["secret-key-9"])",
      R"({"sdkKey": 42, "units": {"Android_Inter": "secret-unit-9"}})",
      R"({"sdkKey": "secret-key-9", "units": ["secret-unit-9"]})",
      R"({"sdkKey": "secret-key-9", "units": {"Android_Inter": 7}})",
  };
  for (const char* text : files) {
    // A new capture for each file, so that the count of one line below belongs to this file and is
    // not a running total.
    test::TraceCapture fresh;
    Write(text);
    const AdSettings s = AdSettings::Load(dir / "data");
    EXPECT_EQ(s.sdkKey, "") << text;
    EXPECT_TRUE(s.units.empty()) << text;
    EXPECT_TRUE(s.fileRefused) << text;
    const auto lines = test::TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u) << text;
    const std::string line = lines[0]["text"];
    EXPECT_NE(line.find("data/ads.json"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

// A file past 1 MB is not read at all (a planted giant would hold up the start): one line,
// no settings. Up to 1 MB it is read as any other.
TEST_F(AdSettingsTest, AFileOver1MBIsRefusedInOneLine) {
  const std::string settings = R"({"sdkKey": "secret-key-3", "units": {"Android_Inter": "u"}})";
  constexpr uintmax_t kMB = 1u << 20;
  // The limit itself, one byte past it, and far past it: only the first may be read.
  for (const uintmax_t size : {kMB, kMB + 1, 100 * kMB}) {
    SCOPED_TRACE(size);
    test::TraceCapture fresh;
    // Spaces after the JSON keep it valid, so the file of exactly 1 MB must still parse. The
    // largest case writes just 1 MB + 1 real bytes and leaves the other 99 MB or so to the resize;
    // for the two smaller sizes the resize changes nothing.
    const uintmax_t spaced = std::min(size, kMB + 1);
    Write(settings + std::string(spaced - settings.size(), ' '));
    std::filesystem::resize_file(dir / "data/ads.json", size);  // the rest a sparse hole
    const AdSettings s = AdSettings::Load(dir / "data");
    const auto lines = test::TraceCapture::LogLines();
    if (size == kMB) {
      EXPECT_EQ(s.sdkKey, "secret-key-3");
      EXPECT_TRUE(lines.empty());
      continue;
    }
    EXPECT_EQ(s.sdkKey, "");
    EXPECT_TRUE(s.units.empty());
    EXPECT_TRUE(s.fileRefused);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["text"], "ads: data/ads.json is over 1 MB, not ad settings; ads are off");
  }
}

// Unknown unit fields are ignored and said in one line however many there are; the known ones
// still count. A name is shown cut short and without control bytes.
TEST_F(AdSettingsTest, UnknownUnitFieldsAreSummedInOneLine) {
  // The first case differs from a known field only in the case of one letter, so names must match
  // exactly. In the second, "b" stands first in the file but "a" is reported, so the first is
  // meant by sorted name; its newline and escape byte each show as "?". The values of unknown
  // fields may be of any type. The last name, 100 letters long, is cut to 40.
  const struct {
    std::string fields;
    std::string says;
  } cases[] = {
      {R"("Android_inter": "x")",
       "ads: data/ads.json: unknown unit field \"Android_inter\" ignored"},
      {R"("b": "x", "a\n\u001b[2J": 1, "c": {})",
       "ads: data/ads.json: 3 unknown unit fields ignored, the first \"a??[2J\""},
      {[] {
         // Makes field0 to field19999 and one long name, 20001 in all. The last has no comma after
         // it because the closing braces follow.
         std::string many;
         for (int i = 0; i < 20000; ++i) many += "\"field" + std::to_string(i) + "\": \"x\", ";
         return many + "\"" + std::string(100, 'z') + "\": \"x\"";
       }(),
       "ads: data/ads.json: 20001 unknown unit fields ignored, the first \"field0\""},
      {"\"" + std::string(100, 'z') + "\": 2",
       "ads: data/ads.json: unknown unit field \"" + std::string(40, 'z') + "\"... ignored"},
  };
  for (const auto& c : cases) {
    test::TraceCapture fresh;
    Write(R"({"sdkKey": "k", "units": {"Android_Inter": "inter", )" + c.fields + "}}");
    const AdSettings s = AdSettings::Load(dir / "data");
    EXPECT_EQ(s.sdkKey, "k");
    EXPECT_EQ(s.Unit("Android_Inter"), "inter");
    // Unknown fields are not stored either; only Android_Inter remains.
    EXPECT_EQ(s.units.size(), 1u);
    const auto lines = test::TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u) << c.says;
    EXPECT_EQ(lines[0]["text"], c.says);
  }
}

TEST_F(AdSettingsTest, ASymlinkedFileIsNotFollowed) {
  // The link's target holds good settings, so an empty key shows that the link was refused and not
  // that the content was.
  test::WriteFile(dir / "elsewhere.json", R"({"sdkKey": "planted-key"})");
  ASSERT_EQ(::symlink((dir / "elsewhere.json").c_str(), (dir / "data/ads.json").c_str()), 0);
  const AdSettings s = AdSettings::Load(dir / "data");
  EXPECT_EQ(s.sdkKey, "");
  ASSERT_EQ(test::TraceCapture::LogLines().size(), 1u);
}

}  // namespace
}  // namespace denim
