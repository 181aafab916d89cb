#include "platform/Trace.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/services/Vibration.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

// What a player sees, hears or keeps, in one run: each appears once, in order, as a JSON line
// that starts with the frame and the game time it happened at.
TEST(TraceTest, LogsStoreSavesFilesVibrationsAndSceneLoadsAreLines) {
  test::TempDir tmp;
  test::TraceCapture trace;
  Files::SetRoots(tmp / "data", tmp / "cache", tmp / "pictures");
  Prefs::Open(Files::DataDir() + "/prefs.txt");
  Vibration::Reset();
  World world;
  World::RegisterScene(4101, "trace-test", [] { World::Current().CreateObject("Thing"); });

  world.Step(0.25);
  Log::Line("hello");
  Log::Warning("hmm");
  Log::Error("oops");
  world.Step(0.25);
  Prefs::SetInt("coins", 3);
  ASSERT_TRUE(Prefs::Save());
  Vibration::Vibrate(40);
  world.Step(0.5);
  world.LoadSceneNow(4101);

  std::vector<std::string> got;
  for (const std::string& line : Trace::Lines()) {
    const Json e = Json::parse(line);
    auto it = e.begin();
    ASSERT_EQ(it.key(), "f") << line;
    ASSERT_EQ((++it).key(), "t") << line;
    ASSERT_EQ((++it).key(), "ev") << line;
    got.push_back(e["f"].dump() + " " + e["t"].dump() + " " + e["ev"].get<std::string>());
  }
  EXPECT_EQ(
      got, (std::vector<std::string>{"1 0.25 log", "1 0.25 warn", "1 0.25 error", "2 0.5 store",
                                     "2 0.5 file", "2 0.5 store", "2 0.5 vibrate", "3 1.0 scene"}));
  EXPECT_EQ(Trace::Events("scene").at(0)["index"], 4101);
  EXPECT_EQ(Trace::Events("store").at(1)["save"], true);
}

TEST(TraceTest, NothingIsKeptWithNoSink) {
  Trace::Close();
  Log::Line("into the void");
  EXPECT_FALSE(Trace::IsOn());
  EXPECT_TRUE(Trace::Lines().empty());
}

}  // namespace
}  // namespace denim
