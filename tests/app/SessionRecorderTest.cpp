// Recording a session as a script and playing it back headless.
#include "app/SessionRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

// The tag gives runs that share one TempDir separate folders, so the replay (tag 2) cannot pick up
// anything the recorded run (tag 1) stored, which could change its trace.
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
    // Rounded to six places, 1.9 - 1e-12 would print as 1.9, already past the real time; cut down
    // it gives 1.899999. Trailing zeros go too, so 3.0000004 becomes 3.
    EXPECT_EQ(SessionRecorder::TimeText(t.seconds), t.text);
  }
  // 1919.99988f is the float just below 1920: six significant digits would print 1920 and read
  // back as its neighbour. The comparison is therefore exact, after the same narrowing from double
  // to float.
  for (const float v : {0.0f, 540.0f, 1296.66675f, 0.1f, 1919.99988f, 3.0e-5f}) {
    const std::string text = SessionRecorder::NumberText(v);
    EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), v) << text;
  }
  // The round trip would also accept 540.0 or 5.4e2, so the plain form is checked by itself.
  EXPECT_EQ(SessionRecorder::NumberText(540), "540");
}

TEST(SessionRecorder, AHeadlessRunRecordedReplaysToTheSameTrace) {
  TempDir d;
  // Presses, a drag that lands between pixels, a lift somewhere else, focus and a shot.
  test::WriteFile(d / "s.txt",
                  "0.8 press StartButton\n+0.6 press JeansColor2\n+0.5 press NextButton\n"
                  "+0.6 press Sticker0\n+0.3 drag 270 650 300 625 0.4\n+0.5 down 100 100\n"
                  "+0.1 up 120 90\n+0.2 focus off\n+0.3 focus on\n+0.1 shot " +
                      d / "shot.png" + "\n+0.2 quit\n");
  // Both runs need the same size and seed for their traces to match. No --dt is passed, yet the
  // recording's header must name the step that was used.
  const std::string common = " --headless --size 540x960 --seed 5";
  auto r = RunDenim(common + " --script " + d / "s.txt" + " --trace " + d / "t1.jsonl" +
                    " --record " + d / "rec.txt" + Folders(d, "1"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("session recorded to " + d / "rec.txt"), std::string::npos);
  const std::string rec = test::ReadFile(d / "rec.txt").value_or("");
  EXPECT_NE(rec.find("# Replay it: denim --headless --script " + d / "rec.txt" +
                     " --size 540x960 --seed 5 --dt 0.016666666666666666"),
            std::string::npos)
      << rec;
  EXPECT_EQ(rec.find("press"), std::string::npos) << "presses are written as where they went";
  EXPECT_NE(rec.find(" focus off\n"), std::string::npos);
  EXPECT_NE(rec.find(" up 120 90\n"), std::string::npos);
  EXPECT_NE(rec.find(" shot " + d / "shot.png"), std::string::npos);
  EXPECT_EQ(rec.substr(rec.size() - 5), "quit\n");

  r = RunDenim(common + " --script " + d / "rec.txt" + " --trace " + d / "t2.jsonl" +
               Folders(d, "2"));
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string first = test::ReadFile(d / "t1.jsonl").value_or("");
  // Two empty traces would also be equal, so the first must show that the focus change and the
  // sticker press really took effect.
  EXPECT_NE(first.find("\"ev\":\"focus\",\"on\":false,\"music\":\"paused\""), std::string::npos);
  EXPECT_NE(first.find("\"ev\":\"control\",\"name\":\"Sticker0\""), std::string::npos);
  EXPECT_EQ(test::ReadFile(d / "t2.jsonl").value_or(""), first);
}

TEST(SessionRecorder, ARecordingThatCannotBeWrittenStopsTheRunBeforeItPlays) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.5 quit\n");
  // The first two paths fail on opening: one lacks its parent folder, the other is a folder. The
  // cases share t.jsonl, so /dev/full, whose run gets further, comes last and cannot leave a scene
  // event for the others to find.
  for (const std::string& bad : {d / "missing/rec.txt", d.path(), std::string("/dev/full")}) {
    SCOPED_TRACE(bad);
    auto r = RunDenim("--headless --script " + d / "s.txt" + " --trace " + d / "t.jsonl" +
                      " --record " + bad + Folders(d, ""));
    if (bad == "/dev/full") {
      // Opens, but nothing it is given can be kept: the run says so and fails.
      EXPECT_EQ(r.status, 1) << r.output;
      EXPECT_NE(r.output.find("the recording /dev/full is incomplete"), std::string::npos)
          << r.output;
      continue;
    }
    EXPECT_EQ(r.status, 1) << r.output;
    // Searching back from position 0 makes this a starts-with test; with the single newline below,
    // the message is the whole output.
    EXPECT_EQ(r.output.rfind("denim: cannot record to " + bad + ": ", 0), 0u) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_EQ(test::ReadFile(d / "t.jsonl").value_or("").find("\"scene\""), std::string::npos);
  }
}

}  // namespace
}  // namespace denim
