// Plays four level ends headless from a committed script, with the simulated ad network, and
// reads the trace: the saves in their order and spacing, the scene loads, "Game Launched" per
// level, the photo file at its size, the share request, every third next-level press asking
// for an interstitial, and a rewarded ad watched to the end paying 300.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "content/EndPanels.h"
#include "platform/Trace.h"
#include "services/ScreenShareEndPanel.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"
#include "support/TraceReader.h"

namespace denim {
namespace {

using test::TempDir;
using testing::Of;
using testing::ReadTrace;
using testing::RunDenim;

// The path is absolute, built from a macro set at compile time, so the test finds its script from
// whatever folder it is started in.
const std::string kScript =
    std::string(DENIM_SOURCE_DIR) + "/tests/app/scripts/level_after_level.txt";
// Both the --size argument and the expected photo rectangle are made from these two numbers, so a
// change here reaches the run and its check together.
constexpr int kWidth = 270;
constexpr int kHeight = 480;

// mkdir makes one level only, so the parent of `dataDir` must exist already.
void WriteAdSettings(const std::string& dataDir) {
  ::mkdir(dataDir.c_str(), 0700);
  test::WriteFile(dataDir + "/ads.json",
                  R"({"sdkKey": "test-key", "units": {"Android_Inter": "i", "Android_rewarded": "r",
                     "Android_banner": "b"}})");
}

// The folder, result and trace are static because gtest builds a fresh fixture object for each
// test, while the suite's set-up runs once, before there is an object.
class LevelAfterLevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // The ad settings must be in the data folder before the game starts on it.
    WriteAdSettings(*dir_ / "data");
    const std::string trace = *dir_ / "trace.jsonl";
    result_ = new testing::RunResult(RunDenim(
        "--headless --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
        " --seed 5 --script " + kScript + " --trace " + trace + " --data-dir " + *dir_ / "data" +
        " --cache-dir " + *dir_ / "cache" + " --pictures-dir " + *dir_ / "pictures"));
    // Read only after RunDenim has returned, when the run's result is known.
    trace_ = new std::vector<Json>(ReadTrace(trace));
  }
  static void TearDownTestSuite() {
    delete trace_;
    delete result_;
    delete dir_;
  }
  const std::vector<Json>& Trace() { return *trace_; }
  std::vector<std::string> Logs() {
    std::vector<std::string> out;
    for (const Json& e : Of(Trace(), "log")) out.push_back(e["text"]);
    return out;
  }

  // These checks are plain methods, not tests: a failed ASSERT inside one leaves that method
  // alone, and the test body goes on to the next.
  void RunsCleanLoadingTheSceneOncePerLevel();
  void SavesTheLevelFirstAndItsCoinsTwoAndAHalfSecondsLater();
  void ThePhotoHasThePhotoRectanglesSizeAndIsShared();
  void TheThirdNextLevelPressShowsAnInterstitialAndTheRewardPaysOnce();

  static TempDir* dir_;
  static testing::RunResult* result_;
  static std::vector<Json>* trace_;
};
TempDir* LevelAfterLevel::dir_ = nullptr;
testing::RunResult* LevelAfterLevel::result_ = nullptr;
std::vector<Json>* LevelAfterLevel::trace_ = nullptr;

void LevelAfterLevel::RunsCleanLoadingTheSceneOncePerLevel() {
  // The streamed message is evaluated only on failure, so [0] is never taken from an empty list.
  EXPECT_TRUE(Of(Trace(), "error").empty()) << Of(Trace(), "error")[0].dump();
  // Five loads for four level ends: the first level's, and one after each end.
  EXPECT_EQ(Of(Trace(), "scene").size(), 5u);
  int launched = 0;
  for (const Json& e : Of(Trace(), "analytics")) launched += e.value("name", "") == "Game Launched";
  EXPECT_EQ(launched, 5);
}

void LevelAfterLevel::SavesTheLevelFirstAndItsCoinsTwoAndAHalfSecondsLater() {
  std::vector<Json> writes;
  // The progress keys only: the first level's tutorial remembers its hints in the store too.
  for (const Json& e : Of(Trace(), "store")) {
    const std::string key = e.value("key", "");
    if (key == "levelSaveId" || key == "coinSaveId") writes.push_back(e);
  }
  // Four level ends with two writes each. It has to be an ASSERT, as the loop below reads writes[i
  // + 1].
  ASSERT_EQ(writes.size(), 8u);
  int coins = 0;
  for (size_t i = 0; i < writes.size(); i += 2) {
    const Json& level = writes[i];
    const Json& money = writes[i + 1];
    EXPECT_EQ(level["key"], "levelSaveId");
    // Level 1 is never written, since a save names the level to play next: i = 0 expects 2, and i
    // = 6 expects 5.
    EXPECT_EQ(level["value"], static_cast<int>(i / 2) + 2);
    EXPECT_EQ(money["key"], "coinSaveId");
    // The tolerance is one frame at 60 per second plus a millisecond, so about 2.482 to 2.518 s
    // passes.
    EXPECT_NEAR(money["t"].get<double>() - level["t"].get<double>(), 2.5, 1.0 / 60 + 1e-3);
    // The store holds the running total, so a level's gain is the difference from the previous
    // total: 40 and then 95 would be a gain of 55.
    const int gained = money["value"].get<int>() - coins;
    coins = money["value"];
    // The third level end is the double-coins reward: 300 whatever the rating.
    if (i / 2 == 2) {
      EXPECT_EQ(gained, ScreenShareEndPanel::kDoubleCoins);
    } else {
      EXPECT_GE(gained, 0);
    }
  }
  // Each save follows its write at once.
  const std::vector<Json> all = Of(Trace(), "store");
  // This goes over every store event, the tutorial's included: even places hold a key's write, odd
  // places the save that follows it.
  for (size_t i = 0; i + 1 < all.size(); i += 2) {
    EXPECT_TRUE(all[i].contains("key"));
    EXPECT_TRUE(all[i + 1].value("save", false));
  }
}

void LevelAfterLevel::ThePhotoHasThePhotoRectanglesSizeAndIsShared() {
  // The smaller ratio fits the 1080 x 1920 design into the window; here both are 0.25.
  const float s = std::min(kWidth / 1080.0f, kHeight / 1920.0f);
  const PhotoNumbers n = PhotoNumbersFor(Vec2(kWidth, kHeight));
  const Rect r = ScreenShareEndPanel::PhotoRect(PhotoFrameSize(), s, n.crop, n.bottomCut,
                                                Vec2(kWidth, kHeight));
  int photos = 0;
  for (const Json& e : Of(Trace(), "file")) {
    if (e["path"] != "cache/shared img.png") continue;
    // Each matching file event is counted, but only the first, a level's own photo, has its size
    // checked; the share's capture goes to the same path.
    if (++photos != 1) continue;
    EXPECT_EQ(e["w"], static_cast<int>(r.width));
    // The height is cut to a whole number before the crop is taken off, and swapping the two could
    // change the result by a pixel.
    EXPECT_EQ(e["h"], static_cast<int>(r.height) - n.crop);
  }
  EXPECT_EQ(photos, 5);  // a photo per level and the share's capture
  const std::vector<Json> shares = Of(Trace(), "share");
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0]["file"], "cache/shared img.png");
  EXPECT_EQ(shares[0]["subject"], "Subject goes here");
  EXPECT_EQ(shares[0]["result"], "Shared");
  const std::vector<std::string> logs = Logs();
  EXPECT_NE(
      std::find(logs.begin(), logs.end(), "Share result: Shared, selected app: Pictures folder"),
      logs.end());
  struct stat st {};
  ASSERT_EQ(::stat((*dir_ / "cache/shared img.png").c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

void LevelAfterLevel::TheThirdNextLevelPressShowsAnInterstitialAndTheRewardPaysOnce() {
  std::vector<std::string> shows;
  int rewards = 0;
  for (const Json& e : Of(Trace(), "ad")) {
    if (e.value("call", "") == "show") shows.push_back(e["format"]);
    rewards += e.value("event", "") == "reward";
  }
  // Comparing whole lists checks the order and the number of shows at once.
  EXPECT_EQ(shows, (std::vector<std::string>{"rewarded", "interstitial"}));
  EXPECT_EQ(rewards, 1);
  const std::vector<std::string> logs = Logs();
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "Rewarded ad received reward"), 1);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "Inter.Showing..."), 1);
  EXPECT_EQ(std::count(logs.begin(), logs.end(), "Inter.not ready..."), 0);
  // The interstitial comes with the fourth level end, which is the third next-level press.
  double interstitial = -1, lastLevelSave = -1;
  for (const Json& e : Trace()) {
    if (e["ev"] == "ad" && e.value("call", "") == "show" && e["format"] == "interstitial")
      interstitial = e["t"];
    // Overwritten at each level save, so the fourth one's time is left after the loop.
    if (e["ev"] == "store" && e.value("key", "") == "levelSaveId") lastLevelSave = e["t"];
  }
  // Equal times mean the show and the save carry the same trace time, with no frame between them.
  EXPECT_DOUBLE_EQ(interstitial, lastLevelSave);
}

// One run of the script serves every check.
TEST_F(LevelAfterLevel, FourLevelEnds) {
  // Stops here when the run failed, printing its output, since the trace checks would only add
  // noise.
  ASSERT_EQ(result_->status, 0) << result_->output;
  {
    // The braces end each label with its own check, so a failure is reported under the right name.
    SCOPED_TRACE("RunsCleanLoadingTheSceneOncePerLevel");
    RunsCleanLoadingTheSceneOncePerLevel();
  }
  {
    SCOPED_TRACE("SavesTheLevelFirstAndItsCoinsTwoAndAHalfSecondsLater");
    SavesTheLevelFirstAndItsCoinsTwoAndAHalfSecondsLater();
  }
  {
    SCOPED_TRACE("ThePhotoHasThePhotoRectanglesSizeAndIsShared");
    ThePhotoHasThePhotoRectanglesSizeAndIsShared();
  }
  {
    SCOPED_TRACE("TheThirdNextLevelPressShowsAnInterstitialAndTheRewardPaysOnce");
    TheThirdNextLevelPressShowsAnInterstitialAndTheRewardPaysOnce();
  }
}

}  // namespace
}  // namespace denim
