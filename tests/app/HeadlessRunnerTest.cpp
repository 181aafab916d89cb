#include "app/HeadlessRunner.h"

#include <gtest/gtest.h>

#include "app/Script.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

std::string Folders(const TempDir& d, const std::string& tag = "") {
  return " --data-dir " + d / ("data" + tag) + " --cache-dir " + d / ("cache" + tag) +
         " --pictures-dir " + d / ("pictures" + tag);
}

TEST(Script, ParsesAbsoluteAndRelativeTimesAndComments) {
  ScriptError e;
  auto s = ParseScript("# warm up\n0.5 down 10 20\n+0.25 move 30 40  # on\n+0 up\n2 quit\n", e);
  ASSERT_TRUE(s) << e.message;
  ASSERT_EQ(s->steps.size(), 4u);
  EXPECT_DOUBLE_EQ(s->steps[1].time, 0.75);
  EXPECT_EQ(s->steps[1].numbers, (std::vector<float>{30, 40}));
  EXPECT_EQ(s->steps[2].line, 4);
}

TEST(Script, BadScriptsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"0 down 1 2\n1 jump\n", 2, "unknown command \"jump\""},
      {"0 down 1 x\n", 1, "bad number \"x\""},
      {"1 down 1 2\n0.5 up\n", 2, "time 0.5 goes backwards"},
      {"abc quit\n", 1, "bad time \"abc\""},
      {"0 drag 1 2 3\n", 1, "drag takes 5 argument(s)"},
      {"\n\n0 press\n", 3, "press takes 1 argument(s)"},
      {"0 down 1 nan\n", 1, "bad number \"nan\""},
  };
  for (const Case& c : cases) {
    ScriptError e;
    EXPECT_FALSE(ParseScript(c.text, e)) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
    EXPECT_EQ(e.message, c.message) << c.text;
  }
}

TEST(HeadlessRun, BadScriptExitsWithStatus3AndWritesNoTrace) {
  TempDir d;
  test::WriteFile(d / "bad.txt", "0 down 1 2\n0.5 wiggle\n");
  auto r =
      RunDenim("--headless --script " + d / "bad.txt" + " --trace " + d / "t.jsonl" + Folders(d));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.output.find("bad.txt:2: unknown command \"wiggle\""), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(d / "t.jsonl"));

  auto missing = RunDenim("--headless --script " + d / "none.txt" + Folders(d));
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.output.find("cannot read the script"), std::string::npos);
}

TEST(HeadlessRun, BadOptionExitsWithStatus2) {
  EXPECT_EQ(RunDenim("--headless --dt zero").status, 2);
  EXPECT_EQ(RunDenim("--frobnicate").status, 2);
}

TEST(HeadlessRun, SameSeedScriptAndDtGiveAByteIdenticalTraceWhateverTheFolders) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.1 down 100 200\n+0.2 drag 100 200 300 400 0.5\n+1 quit\n");
  const std::string common = "--headless --scene demo --seed 5 --dt 0.02 --script " + d / "s.txt";
  ASSERT_EQ(RunDenim(common + " --trace " + d / "a.jsonl" + Folders(d, "a")).status, 0);
  ASSERT_EQ(RunDenim(common + " --trace " + d / "b.jsonl" + Folders(d, "b")).status, 0);
  const std::string a = test::ReadFile(d / "a.jsonl").value_or("");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, test::ReadFile(d / "b.jsonl").value_or(""));
  EXPECT_NE(a.find("\"ev\":\"scene\""), std::string::npos);
  EXPECT_NE(a.find("touch down at 100 1720"), std::string::npos);  // top-left to bottom-left
}

TEST(HeadlessRun, OptionsOfLaterPiecesAreAcceptedAndSaidOnce) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.2 quit\n");
  auto r = RunDenim("--headless --autoplay 2 --script " + d / "s.txt" + " --trace " +
                    d / "t.jsonl" + Folders(d));
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string trace = test::ReadFile(d / "t.jsonl").value_or("");
  size_t count = 0;
  for (size_t at = trace.find("--autoplay"); at != std::string::npos;
       at = trace.find("--autoplay", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace denim
