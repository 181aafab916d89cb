// Plays one level headless from a committed script and reads the trace as a player would
// experience it: what shows, what sounds, what buzzes, and when.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Trace.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"
#include "support/TraceReader.h"

namespace denim {
namespace {

using test::TempDir;
using testing::Of;
using testing::ReadTrace;
using testing::RunDenim;

const std::string kScripts = std::string(DENIM_SOURCE_DIR) + "/tests/app/scripts/";

std::vector<Json> Play(const TempDir& d, uint64_t seed, const std::string& tag,
                       const std::string& script = "level_road.txt") {
  const std::string trace = d / ("trace" + tag + ".jsonl");
  auto r =
      RunDenim("--headless --size 270x480 --seed " + std::to_string(seed) + " --script " +
               kScripts + script + " --trace " + trace + " --data-dir " + d / ("data" + tag) +
               " --cache-dir " + d / ("cache" + tag) + " --pictures-dir " + d / ("pictures" + tag));
  EXPECT_EQ(r.status, 0) << r.output;
  return ReadTrace(trace);
}

TEST(LevelRoad, OneLevelFromStartToTheSharePanel) {
  TempDir d;
  const std::vector<Json> trace = Play(d, 7, "");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(Of(trace, "scene").size(), 1u);
  EXPECT_TRUE(Of(trace, "error").empty()) << Of(trace, "error")[0].dump();

  bool customer = false, coins = false;
  for (const Json& e : Of(trace, "text")) {
    customer = customer || e["text"] == "Customer 1";
    coins = coins || (e["name"] == "CoinsText" && e["text"] == "0");
  }
  EXPECT_TRUE(customer);
  EXPECT_TRUE(coins);

  std::vector<int> stages;
  double paintingFrom = -1;
  for (const Json& e : Of(trace, "stage")) {
    stages.push_back(e["value"].get<int>());
    if (e["value"] == 2) paintingFrom = e["t"].get<double>();
  }
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3}));

  // Level start 100; start 35; the colour pick 50; next 50 + 100. Each sticker: the lift of
  // its press 50, the drag's down and up 50 each, done 50. Next; two palette picks 25 each;
  // next.
  std::vector<int> buzz;
  for (const Json& e : Of(trace, "vibrate")) buzz.push_back(e["ms"].get<int>());
  EXPECT_EQ(buzz, (std::vector<int>{100, 35, 50, 50, 100, 50, 50, 50, 50, 50, 50, 50, 50, 50, 100,
                                    25, 25, 50, 100}));

  // A pop for the start, the pick, three next presses, two stickers, two dones, two colours.
  int pops = 0, sprays = 0;
  for (const Json& e : Of(trace, "sound")) {
    pops += e["name"] == "pop";
    sprays += e["name"] == "PaintSpray";
  }
  EXPECT_EQ(pops, 11);
  EXPECT_EQ(sprays, 2);  // the painting sound starts once a touch, when its first dab lands

  // Both stickers became paint targets; the rating counts the mint jeans and the strawberry.
  int canvases = 0;
  std::string rating;
  for (const Json& e : Of(trace, "log")) {
    const std::string text = e["text"];
    canvases += text.rfind("adding a paint canvas to Decal ", 0) == 0;
    if (text.rfind("rating ", 0) == 0) rating = text;
  }
  EXPECT_EQ(canvases, 2);
  EXPECT_EQ(rating.substr(0, 10), "rating 83 ") << rating;  // 75 for the colour, 8 for one wish

  double thirdNext = -1;
  int nexts = 0;
  for (const Json& e : Of(trace, "control")) {
    if (e["name"] == "NextButton" && ++nexts == 3) thirdNext = e["t"].get<double>();
  }
  ASSERT_GT(thirdNext, 0);

  double stageShown = -1, panelShown = -1, nextAfterPainting = -1;
  bool startHidden = false;  // the start control hides itself, so it cannot start twice
  for (const Json& e : Of(trace, "visible")) {
    const double t = e["t"].get<double>();
    startHidden = startHidden || (e["name"] == "StartButton" && e["on"] == false);
    if (e["name"] == "CatwalkStage" && e["on"] == true && stageShown < 0) stageShown = t;
    if (e["name"] == "ShareEndPanel" && e["on"] == true) panelShown = t;
    if (e["name"] == "NextButton" && e["on"] == true && t > paintingFrom && nextAfterPainting < 0) {
      nextAfterPainting = t;
    }
  }
  // The next button came back only after five seconds of brush time over the stickers.
  ASSERT_GT(paintingFrom, 0);
  EXPECT_GT(nextAfterPainting, paintingFrom + 5);
  EXPECT_LT(nextAfterPainting, thirdNext);
  ASSERT_GT(stageShown, 0);
  EXPECT_TRUE(startHidden);
  EXPECT_NEAR(panelShown - thirdNext, 3.05, 1.0 / 60 + 1e-3);

  int clicks = 0;
  for (const Json& e : Of(trace, "sound")) {
    if (e["name"] == "CameraShutter") {
      EXPECT_GE(e["t"].get<double>(), stageShown + 1.0 - 1e-3);
      ++clicks;
    }
  }
  EXPECT_EQ(clicks, 8);
}

TEST(LevelRoad, TheWishAndTheModelFollowTheSeed) {
  TempDir d;
  auto wish = [](const std::vector<Json>& trace) {
    for (const Json& e : Of(trace, "log")) {
      const std::string text = e["text"];
      if (text.rfind("customer ", 0) == 0) return text;
    }
    return std::string();
  };
  const std::string start = "level_start.txt";
  const std::vector<Json> first = Play(d, 7, "a", start);
  const std::vector<Json> second = Play(d, 7, "b", start);
  // The same seed and script give the same trace, event for event, whatever the folders.
  EXPECT_EQ(first, second);
  const std::string a = wish(first);
  ASSERT_FALSE(a.empty());
  std::string other;
  for (uint64_t seed = 8; seed < 14 && (other.empty() || other == a); ++seed) {
    // Appended, not "c" + std::string&&: GCC 12 at -O3 reports a false -Wrestrict overlap there.
    std::string tag = "c";
    tag += std::to_string(seed);
    other = wish(Play(d, seed, tag, start));
  }
  EXPECT_NE(other, a);
}

}  // namespace
}  // namespace denim

namespace denim {
namespace {

TEST(LevelRoad, PressingAHiddenOrMissingControlFailsTheRunNamingTheLine) {
  TempDir d;
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"0.5 press NextButton\n", ":1: no shown control named \"NextButton\""},  // hidden at start
      {"0.2 down 10 10\n+0.1 up\n0.5 press NoSuchButton\n",
       ":3: no shown control named \"NoSuchButton\""},
  };
  for (const Case& c : cases) {
    test::WriteFile(d / "s.txt", c.script);
    auto r =
        RunDenim("--headless --size 90x160 --script " + d / "s.txt" + " --data-dir " + d / "data" +
                 " --cache-dir " + d / "cache" + " --pictures-dir " + d / "pictures");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace denim
