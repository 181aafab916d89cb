/*
 * Sends text through the three log calls and checks the JSON lines that result, stamped with the
 * frame and time last given to the trace clock, first in memory and then in a trace file.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include "platform/Trace.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

TEST(LogTest, EveryKindIsATraceLineWithFrameAndTime) {
  test::TraceCapture trace;
  Trace::SetClock(7, 1.25);
  const std::string odd = "quote \" backslash \\ newline \n tab \t bad utf8 \xff end";
  Log::Line("plain");
  Log::Warning("careful");
  Log::Error(odd);

  const auto& lines = Trace::Lines();
  // Fatal on a mismatch, since the checks below index three lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"({"f":7,"t":1.25,"ev":"log","text":"plain"})");
  EXPECT_EQ(lines[1], R"({"f":7,"t":1.25,"ev":"warn","text":"careful"})");
  // Text that is no valid JSON string still gives one parseable line.
  EXPECT_EQ(lines[2].find('\n'), std::string::npos);
  const Json error = Json::parse(lines[2]);
  EXPECT_EQ(error["ev"], "error");
  // The first 30 bytes end just after the newline, so the quote, backslash and newline must
  // survive exactly; the tab and the invalid byte 0xff are not compared.
  EXPECT_EQ(error["text"].get<std::string>().substr(0, 30), odd.substr(0, 30));
}

TEST(LogTest, ATraceFileGetsTheSameLines) {
  test::TempDir tmp;
  const std::string file = tmp / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(file));
  Trace::SetClock(2, 0.5);
  Log::Line("one");
  Log::Error("two");
  Trace::Close();
  EXPECT_EQ(test::ReadFile(file),
            "{\"f\":2,\"t\":0.5,\"ev\":\"log\",\"text\":\"one\"}\n"
            "{\"f\":2,\"t\":0.5,\"ev\":\"error\",\"text\":\"two\"}\n");
}

}  // namespace
}  // namespace denim
