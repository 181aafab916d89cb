// Recording a session as a script and playing it back headless.
#include "app/SessionRecorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "app/Script.h"
#include "platform/Files.h"
#include "platform/Prefs.h"

#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

// Gives each run its own data, cache and pictures folders under the test's temporary directory.
// Two tags keep a recorded run and its replay from sharing a store; an empty tag gives plain
// "data", "cache" and "pictures". The leading space lets the result be appended to a command line.
std::string Folders(const TempDir& d, const std::string& tag) {
  return " --data-dir " + d / ("data" + tag) + " --cache-dir " + d / ("cache" + tag) +
         " --pictures-dir " + d / ("pictures" + tag);
}

TEST(SessionRecorder, TimesAndNumbersReadBackAsTheRunnerReadsThem) {
  struct Time {
    double seconds;
    const char* text;
  };
  // Floored, so a step never falls due a frame later than the one that took it.
  for (const Time t : {Time{0, "0"}, Time{0.8, "0.8"}, Time{1.9 - 1e-12, "1.899999"},
                       Time{3.0000004, "3"}, Time{12.25, "12.25"}}) {
    // Six decimals are kept and trailing zeros dropped: 1.9 - 1e-12 is cut to 1.899999, where
    // rounding would give 1.9, and 3.0000004 becomes 3.
    EXPECT_EQ(SessionRecorder::TimeText(t.seconds), t.text);
  }
  for (const float v : {0.0f, 540.0f, 1296.66675f, 0.1f, 1919.99988f, 3.0e-5f}) {
    const std::string text = SessionRecorder::NumberText(v);
    // Exact equality on purpose: the text must hold enough digits for the same float to come back,
    // or a replayed position would drift from the recorded one.
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), v) << text;
  }
  EXPECT_EQ(SessionRecorder::NumberText(540), "540");
}

TEST(SessionRecorder, AHeadlessRunRecordedReplaysToTheSameTrace) {
  TempDir d;
  // Presses, a drag that lands between pixels, a lift somewhere else, focus and a shot.
  test::WriteFile(d / "s.txt",
                  "0.8 press StartButton\n+0.8 press JeansColor2\n+0.5 press NextButton\n"
                  "+0.6 press Sticker0\n+0.3 drag 270 650 300 625 0.4\n+0.5 down 100 100\n"
                  "+0.1 up 120 90\n+0.2 focus off\n+0.3 focus on\n+0.1 shot " +
                      d / "shot.png" + "\n+0.2 quit\n");
  // Both runs must share these, because the recording holds positions on a 540x960 screen rather
  // than control names.
  const std::string common = " --headless --size 540x960 --seed 5";
  auto r = RunDenim(common + " --script " + d / "s.txt" + " --trace " + d / "t1.jsonl" +
                    " --record " + d / "rec.txt" + Folders(d, "1"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("session recorded to " + d / "rec.txt"), std::string::npos);
  const std::string rec = test::ReadFile(d / "rec.txt").value_or("");
  // Neither run passes --dt, yet the header spells out the step, 1/60 s, in enough digits to give
  // the same double again.
  EXPECT_NE(rec.find("# Replay it: denim --headless --script " + d / "rec.txt" +
                     " --size 540x960 --seed 5 --dt 0.016666666666666666"),
            std::string::npos)
      << rec;
  EXPECT_EQ(rec.find("press"), std::string::npos) << "presses are written as where they went";
  EXPECT_NE(rec.find(" focus off\n"), std::string::npos);
  // The lift keeps its own position, 20 right of and 10 above the press at 100 100.
  EXPECT_NE(rec.find(" up 120 90\n"), std::string::npos);
  EXPECT_NE(rec.find(" shot " + d / "shot.png"), std::string::npos);
  EXPECT_EQ(rec.substr(rec.size() - 5), "quit\n");

  // Folders "2" start empty, so nothing the first run saved can alter the replay.
  r = RunDenim(common + " --script " + d / "rec.txt" + " --trace " + d / "t2.jsonl" +
               Folders(d, "2"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string first = test::ReadFile(d / "t1.jsonl").value_or("");
  // These two checks keep the comparison below from passing on nothing: a missing trace reads as
  // "", and two of those would be equal.
  EXPECT_NE(first.find("\"ev\":\"focus\",\"on\":false,\"music\":\"paused\""), std::string::npos);
  EXPECT_NE(first.find("\"ev\":\"control\",\"name\":\"Sticker0\""), std::string::npos);
  EXPECT_EQ(test::ReadFile(d / "t2.jsonl").value_or(""), first);
}

TEST(SessionRecorder, ARecordingThatCannotBeWrittenStopsTheRunBeforeItPlays) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.5 quit\n");
  // The folder has to exist for "sub/../s.txt" to resolve to the script.
  ASSERT_EQ(::mkdir((d / "sub").c_str(), 0700), 0);
  // A hard link shares the script's inode under an unrelated name, so comparing paths, even
  // resolved ones, would not reveal it.
  ASSERT_EQ(::link((d / "s.txt").c_str(), (d / "second-name.txt").c_str()), 0);
  // The script itself, by its name, another spelling of it, or a second name of the same file:
  // recording there would overwrite the script.
  for (const std::string& bad : {d / "missing/rec.txt", d.path(), std::string("/dev/full"),
                                 d / "s.txt", d / "sub/../s.txt", d / "second-name.txt"}) {
    SCOPED_TRACE(bad);
    auto r = RunDenim("--headless --script " + d / "s.txt" + " --trace " + d / "t.jsonl" +
                      " --record " + bad + Folders(d, ""));
    // On Linux this device accepts an open and fails each write with ENOSPC, so the error can't be
    // found by opening the target.
    if (bad == "/dev/full") {
      // Opens, but nothing it is given can be kept: the run says so and fails.
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_NE(r.output.find("the recording /dev/full is incomplete"), std::string::npos)
          << r.output;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.output;
    // rfind from position 0 can match only at the start, so the message has to open the output;
    // the count below makes it the only line.
    EXPECT_EQ(r.output.rfind("denim: cannot record to " + bad + ": ", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    // No scene event means the game was not started. A trace file that doesn't exist reads as
    // empty and passes too.
    EXPECT_EQ(test::ReadFile(d / "t.jsonl").value_or("").find("\"scene\""), std::string::npos);
    EXPECT_EQ(test::ReadFile(d / "s.txt"), "0.5 quit\n");
  }
}

// The header says the store's values, but whatever a key holds (a newline, escaped %0A in
// prefs.txt, a carriage return, a tab), it stays inside the comment: no key adds a step, and
// the recording replays to the session's own trace.
TEST(SessionRecorder, AStoreKeyCannotAddAStepToTheRecording) {
  TempDir d;
  const std::string planted = d / "planted.png";
  // Written raw, the "x" key would end the header's comment, form a complete shot step, and open a
  // new comment with its "#" to swallow the "=1" that follows. The map is sorted, so "coins" comes
  // first in the header.
  const std::map<std::string, int32_t> store = {
      {"coins", 5},
      {"x\n0.1 shot " + planted + "\n#", 1},
      {"y\r0.2 shot " + planted, 2},
      {"z\t0.3\vquit\f", 3},
  };
  const std::string prefs = Prefs::Encode(store);
  // Confirms the setup: the newline and spaces reach prefs.txt escaped, so the game gets the key
  // whole when it loads the store.
  ASSERT_NE(prefs.find("%0A0.1%20shot%20"), std::string::npos) << prefs;
  // The replay reads its own data folder, so both need the same store for the traces to match. The
  // names must agree with those Folders builds.
  for (const char* tag : {"1", "2"}) {
    ASSERT_TRUE(Files::MakeDirs(d / ("data" + std::string(tag))));
    test::WriteFile(d / ("data" + std::string(tag)) + "/prefs.txt", prefs);
  }
  test::WriteFile(d / "s.txt", "0.8 press StartButton\n+0.8 press JeansColor2\n+0.2 quit\n");
  const std::string common = " --headless --size 270x480 --seed 3";
  auto r = RunDenim(common + " --script " + d / "s.txt" + " --trace " + d / "t1.jsonl" +
                    " --record " + d / "rec.txt" + Folders(d, "1"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string rec = test::ReadFile(d / "rec.txt").value_or("");
  EXPECT_NE(rec.find("# The store at the start: coins=5 x%0A0.1%20shot%20"), std::string::npos)
      << rec;
  std::istringstream lines(rec);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    EXPECT_EQ(line.find("shot"), std::string::npos) << line;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail.
    // getline splits only at a newline, so a stray carriage return in a step would show here.
    for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
  }
  ScriptError error;
  // The scan above uses its own idea of a line; this asks the script parser itself which steps it
  // sees.
  const std::optional<Script> parsed = ParseScript(rec, error);
  ASSERT_TRUE(parsed) << error.message;
  for (const ScriptStep& step : parsed->steps) EXPECT_NE(step.command, "shot");
  EXPECT_EQ(parsed->steps.back().command, "quit");

  r = RunDenim(common + " --script " + d / "rec.txt" + " --trace " + d / "t2.jsonl" +
               Folders(d, "2"));
  ASSERT_EQ(r.status, 0) << r.output;
  // Neither the recorded run nor the replay may have taken the shot named in the keys.
  EXPECT_FALSE(test::ReadFile(planted).has_value());
  const std::string first = test::ReadFile(d / "t1.jsonl").value_or("");
  EXPECT_NE(first.find("\"ev\":\"control\",\"name\":\"JeansColor2\""), std::string::npos);
  EXPECT_EQ(test::ReadFile(d / "t2.jsonl").value_or(""), first);
}

}  // namespace
}  // namespace denim
