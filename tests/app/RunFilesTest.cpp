// What a whole run of `denim` writes besides the game's own files: the trace and the frame
// dump, against a full disk, a planted symlink and a folder that cannot be made.
#include <gtest/gtest.h>

#include "support/FileTestSupport.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

std::string Folders(const TempDir& d) {
  return " --data-dir " + d / "data" + " --cache-dir " + d / "cache" + " --pictures-dir " +
         d / "pictures";
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A trace that loses lines is a failed run, said once, not a silently empty file.
TEST(RunFiles, ATraceOnAFullDiskFailsTheRunOnce) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.2 quit\n");
  auto r = RunDenim("--headless --scene demo --size 64x64 --script " + d / "s.txt" +
                    " --trace /dev/full" + Folders(d));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(Count(r.output, "No space left on device"), 1u) << r.output;
}

TEST(RunFiles, ATraceNeverTruncatesWhatAPlantedSymlinkPointsAt) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.2 quit\n");
  test::WriteFile(d / "victim.txt", "keep me");
  ASSERT_EQ(::symlink((d / "victim.txt").c_str(), (d / "t.jsonl").c_str()), 0);
  auto r = RunDenim("--headless --scene demo --size 64x64 --script " + d / "s.txt" + " --trace " +
                    d / "t.jsonl" + Folders(d));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(test::ReadFile(d / "victim.txt"), "keep me");
  EXPECT_FALSE(test::IsSymlink(d / "t.jsonl"));
  EXPECT_NE(test::ReadFile(d / "t.jsonl").value_or("").find("\"ev\":\"scene\""), std::string::npos);
}

TEST(RunFiles, FramesIntoAFolderThatCannotBeMadeFailOnceBeforeTheRun) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.5 quit\n");
  test::WriteFile(d / "a-file", "x");
  auto r = RunDenim("--headless --scene demo --size 64x64 --script " + d / "s.txt" + " --frames " +
                    d / "a-file/frames" + Folders(d));
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(Count(r.output, "a-file/frames"), 1u) << r.output;
}

}  // namespace
}  // namespace denim
