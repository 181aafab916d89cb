// The --ads option and the ad settings as the binary sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/Options.h"
#include "platform/Trace.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

// ParseOptions takes argc and a writable argv with the program's name first, so this works on its
// own copy of the arguments. The pointers are collected only after the insert, which may move the
// strings, and they stay good only until this function returns.
std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "denim");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(AdsOption, TheSpecIsParsedWithTheOptions) {
  std::string error;
  auto o = Parse({"--ads", "fill=0.7,latency=0.5,seed=3"}, error);
  ASSERT_TRUE(o) << error;
  // The fill of 0.7 differs from the default of 1 checked below, so it shows that the spec was
  // read. The latency could not show that: 0.5 is the default as well.
  EXPECT_DOUBLE_EQ(o->adSpec.fill, 0.7);
  EXPECT_EQ(o->adSpec.seed, 3u);
  o = Parse({}, error);
  ASSERT_TRUE(o);
  EXPECT_DOUBLE_EQ(o->adSpec.fill, 1) << "the default network fills every request";
  EXPECT_DOUBLE_EQ(o->adSpec.latency, 0.5);
}

TEST(AdsOption, AMalformedSpecIsSaidOnceAndTheGamePlaysOnWithTheDefaultNetwork) {
  TempDir d;
  // The script is sound and quits at 0.5 s, so the ad spec is the one thing wrong with this run.
  test::WriteFile(d / "quit.txt", "0.5 quit\n");
  // The / binds tighter than the +, so each d / name becomes a path in the test's own folder
  // before it is joined to the command line.
  auto r = RunDenim("--headless --size 90x160 --ads fill=2 --script " + d / "quit.txt" +
                    " --trace " + d / "t.jsonl" + " --data-dir " + d / "data" + " --cache-dir " +
                    d / "cache" + " --pictures-dir " + d / "pictures");
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string line =
      "bad --ads \"fill=2\": fill must be a number from 0 to 1; playing with the default ad "
      "network";
  size_t said = 0;
  // Counts the hits by searching on from one byte past the last, because a plain find could not
  // tell a message said once from one said twice.
  for (size_t at = r.output.find(line); at != std::string::npos; at = r.output.find(line, at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << r.output;
  const auto trace = test::ReadFile(d / "t.jsonl");
  ASSERT_TRUE(trace);
  // Status 0 alone would not show that the game was reached; the scene event in the trace does.
  EXPECT_NE(trace->find("\"ev\":\"scene\""), std::string::npos) << "the game ran";
}

// The game's button for the ad network's debugger is a developer's: a run shows it only with
// --ads-debug, and then a press opens the debugger.
TEST(AdsOption, TheDebuggerButtonShowsInTheGameOnlyWithAdsDebug) {
  const struct {
    const char* flag;
    // Without the flag the press names a control that is not shown, which ends the run with status
    // 3. With the flag the same script runs through to its quit.
    int status;
  } runs[] = {{"", 3}, {" --ads-debug", 0}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.flag);
    TempDir d;
    std::filesystem::create_directories(d / "data");
    test::WriteFile(d / "data/ads.json", R"({"sdkKey": "k", "units": {"Android_banner": "b"}})");
    test::WriteFile(d / "s.txt", "1 press MediationDebuggerButton\n+0.5 quit\n");
    auto r = RunDenim("--headless --size 270x480" + std::string(run.flag) + " --script " +
                      d / "s.txt" + " --trace " + d / "t.jsonl" + " --data-dir " + d / "data" +
                      " --cache-dir " + d / "cache" + " --pictures-dir " + d / "pictures");
    EXPECT_EQ(r.status, run.status) << r.output;
    const std::string trace = test::ReadFile(d / "t.jsonl").value_or("");
    // Compares two booleans, so it checks both directions: the debugger call is in the trace of
    // the run with the flag and absent from the other.
    EXPECT_EQ(trace.find("\"call\":\"debugger\"") != std::string::npos, run.status == 0);
  }
  std::string error;
  auto o = Parse({"--ads-debug"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->adsDebug);
  EXPECT_FALSE(Parse({}, error)->adsDebug);
}

// The run reads ads.json once, for the network and the game's ad manager alike, so a problem
// in it is one line, in the game and in the ads scene; a refused file is not followed by the
// network's "no SDK key" either.
TEST(AdsOption, AProblemOfAdsJsonIsSaidOnceARun) {
  // In the first file the two unit names differ only in the case of one letter, and just the
  // second is reported, so field names are matched by exact case. In the second file units is an
  // array where an object is wanted.
  const struct {
    const char* file;
    const char* says;
  } files[] = {
      {R"({"sdkKey": "k", "units": {"Android_Inter": "i", "Android_inter": "x"}})",
       "ads: data/ads.json: unknown unit field \"Android_inter\" ignored"},
      {R"({"sdkKey": "k", "units": ["i"]})", "ads: data/ads.json: units is not an object"},
  };
  // Both scenes are run with both files, four runs in all, each in a fresh folder so that no saved
  // state carries over from one to the next.
  for (const char* scene : {"game", "ads"}) {
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(scene) + ": " + f.file);
      TempDir d;
      std::filesystem::create_directories(d / "data");
      test::WriteFile(d / "data/ads.json", f.file);
      test::WriteFile(d / "quit.txt", "1.5 quit\n");
      auto r = RunDenim("--headless --size 90x160 --scene " + std::string(scene) + " --script " +
                        d / "quit.txt" + " --trace " + d / "t.jsonl" + " --data-dir " + d / "data" +
                        " --cache-dir " + d / "cache" + " --pictures-dir " + d / "pictures");
      EXPECT_EQ(r.status, 0) << r.output;
      size_t inOutput = 0;
      for (size_t at = r.output.find(f.says); at != std::string::npos;
           at = r.output.find(f.says, at + 1)) {
        ++inOutput;
      }
      // A problem is no reason to stop: the run has exited with 0 above, and the message appears
      // exactly once in its output.
      EXPECT_EQ(inOutput, 1u) << r.output;
      size_t inTrace = 0;
      std::istringstream in(test::ReadFile(d / "t.jsonl").value_or(""));
      for (std::string line; std::getline(in, line);) {
        const Json e = Json::parse(line);
        // rfind with position 0 can match only at the start, so this is a prefix test. It counts
        // every text that begins with "ads: ", not just the expected one, so a follow-on message
        // such as one about the key would raise the count to 2.
        if (e.contains("text") && e["text"].get<std::string>().rfind("ads: ", 0) == 0) {
          ++inTrace;
        }
      }
      EXPECT_EQ(inTrace, 1u) << "no other line of the ads follows from it";
    }
  }
}

// One key comes from the file and another from the environment, and neither may appear whichever
// of them the run uses. The variable is removed again before the checks, so later tests in this
// process do not see it.
TEST(AdsOption, TheKeyAndUnitsReachNeitherTraceNorLog) {
  TempDir d;
  std::filesystem::create_directories(d / "data");
  test::WriteFile(d / "data/ads.json",
                  R"({"sdkKey": "file-key-5b21", "units": {"Android_Inter": "unit-77aa",
                      "Android_rewarded": "unit-88bb", "Android_banner": "unit-99cc"}})");
  test::WriteFile(d / "quit.txt", "1.2 press MediationDebuggerButton\n+0.5 quit\n");
  ::setenv("DENIM_ADS_SDK_KEY", "env-key-6c32", 1);
  // The ads scene hands the key and the units to the SDK as the game does.
  auto r = RunDenim("--headless --scene ads --script " + d / "quit.txt" + " --trace " +
                    d / "t.jsonl" + " --data-dir " + d / "data" + " --cache-dir " + d / "cache" +
                    " --pictures-dir " + d / "pictures");
  ::unsetenv("DENIM_ADS_SDK_KEY");
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string trace = test::ReadFile(d / "t.jsonl").value_or("");
  // Shows that the SDK was really started; otherwise the searches below could pass simply because
  // no ad code had run.
  EXPECT_NE(trace.find("\"event\":\"sdkInitialized\""), std::string::npos);
  // The trace names a unit by its field in ads.json, which is how it can tell units apart without
  // giving their ids.
  EXPECT_NE(trace.find("\"unit\":\"Android_Inter\""), std::string::npos);
  // For the keys only the tail is searched, "key-5b21" out of "file-key-5b21", so a key printed
  // with its front cut off is caught too.
  for (const char* secret : {"key-5b21", "key-6c32", "unit-77aa", "unit-88bb", "unit-99cc"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
    EXPECT_EQ(r.output.find(secret), std::string::npos) << secret;
  }
}

// The ads scene drives the run's network: a shown interstitial, then a rewarded ad watched to
// the end, all pressed through the overlay's controls.
TEST(AdsOption, TheRunsNetworkShowsAdsThroughTheOverlay) {
  TempDir d;
  std::filesystem::create_directories(d / "data");
  test::WriteFile(d / "data/ads.json", R"({"sdkKey": "k", "units": {"Android_Inter": "i",
                      "Android_rewarded": "r", "Android_banner": "b"}})");
  // The relative times add up: the interstitial is asked for at 1.2 s and closed at 4.8, the
  // rewarded ad is asked for at 5.3 and closed at 10.9, and the run quits at 11.4.
  test::WriteFile(d / "s.txt",
                  "1.2 press ShowInterstitialButton\n+3.6 press AdCloseButton\n"
                  "+0.5 press ShowRewardedButton\n+5.6 press AdCloseButton\n+0.5 quit\n");
  auto r = RunDenim("--headless --scene ads --ads latency=0.5 --script " + d / "s.txt" +
                    " --trace " + d / "t.jsonl" + " --data-dir " + d / "data" + " --cache-dir " +
                    d / "cache" + " --pictures-dir " + d / "pictures");
  // Stops here on failure, since the event list of a broken run would only add noise.
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> events;
  std::vector<std::string> shown;
  std::istringstream in(test::ReadFile(d / "t.jsonl").value_or(""));
  for (std::string line; std::getline(in, line);) {
    const Json e = Json::parse(line);
    if (e["ev"] == "ad" && e.contains("event")) {
      // An event without a format gets an empty one, which is why the expected "sdkInitialized "
      // ends in a space.
      events.push_back(e["event"].get<std::string>() + " " + e.value("format", ""));
    }
    if (e["ev"] == "visible" && e["on"] == true) shown.push_back(e["name"]);
  }
  // The whole order is pinned. The next interstitial finishes loading while the rewarded ad is
  // still on show, and the reward is given before that ad is hidden, not on the close.
  EXPECT_EQ(events,
            (std::vector<std::string>{
                "sdkInitialized ", "loaded interstitial", "loaded rewarded", "loaded banner",
                "revenuePaid banner", "displayed interstitial", "revenuePaid interstitial",
                "hidden interstitial", "displayed rewarded", "revenuePaid rewarded",
                "loaded interstitial", "reward rewarded", "hidden rewarded"}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "BannerAd"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "AdOverlay"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "AdCloseButton"), shown.end());
}

}  // namespace
}  // namespace denim
