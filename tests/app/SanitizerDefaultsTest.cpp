// The leak check at the end of a sanitizer build's process: it still fails a process that
// leaks, one that drew with the GL driver included, and it no longer dies on a thread-local
// block that happens to start 16 bytes into a page. Only in the sanitizer build.
#ifdef DENIM_SANITIZER_PROBE
#include <gtest/gtest.h>

#include <string>

#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

using test::TempDir;

constexpr const char* kTracerCrash = "LeakSanitizer has encountered a fatal error";

struct ProbeEnd {
  testing::ChildEnd end;
  std::string output;
};

ProbeEnd RunProbe(const std::vector<std::string>& args) {
  TempDir d;
  const pid_t pid = testing::SpawnProgram(DENIM_SANITIZER_PROBE, args, d / "out.txt");
  const auto end = testing::WaitChild(pid);
  ProbeEnd r{end.value_or(testing::ChildEnd{}), test::ReadFile(d / "out.txt").value_or("")};
  EXPECT_TRUE(end) << "the probe did not end";
  return r;
}

TEST(SanitizerDefaults, AGameLeakFailsAProcessThatDrewWithTheGlDriver) {
  const ProbeEnd r = RunProbe({"leak"});
  ASSERT_NE(r.output.find("probe: drew 5 frames"), std::string::npos) << r.output;
  EXPECT_TRUE(r.end.status != 0 || r.end.signal != 0) << r.output;
  EXPECT_NE(r.output.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
      << r.output;
  // The report names the game's allocation, past the suppressions of the driver's own.
  EXPECT_NE(r.output.find("SanitizerProbe.cpp"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("denim::Texture::Texture"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find(kTracerCrash), std::string::npos) << r.output;
}

TEST(SanitizerDefaults, AThreadLocalBlockAtTheGuessedOffsetLeavesTheLeakCheckWhole) {
  const ProbeEnd r = RunProbe({"tls", DENIM_PROBE_TLS_BLOCK});
  ASSERT_NE(r.output.find("probe: thread-local block at offset 16 of its page"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find(kTracerCrash), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("ERROR: LeakSanitizer"), std::string::npos) << r.output;
  EXPECT_EQ(r.end.signal, 0) << r.output;
  EXPECT_EQ(r.end.status, 0) << r.output;
}

}  // namespace
}  // namespace denim
#endif
