/*
 * Runs the game headless as a child process, signals it once its frame loop is known to be
 * running, and checks how it ended. The screenshot file is the sign that frames are being drawn;
 * only then is the signal sent and the child waited for. The trace is read after the child has
 * ended, so it is complete.
 */
#include "app/StopSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

using test::TempDir;

std::vector<std::string> TraceLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(test::ReadFile(path).value_or(""));
  // getline also returns a last line that has no newline, so a record cut off midway still reaches
  // the JSON check.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits until the run has written its first shot, so the frame loop is running.
bool WaitForShot(const std::string& shot, pid_t pid) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(testing::kHangSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(shot)) return true;
    // This reaps a child that ended early, so after false the pid must not be waited on again.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
    ::usleep(10000);
  }
  return false;
}

TEST(StopSignal, SigtermAndSigintEndARunAtAFrameWithTheTraceWhole) {
  struct Case {
    int signal;
    int status;
    const char* scene;
  };
  // The statuses are 128 plus the signal number: SIGTERM is 15, giving 143, and SIGINT is 2,
  // giving 130.
  for (const Case c : {Case{SIGTERM, 143, "game"}, Case{SIGINT, 130, "demo"}}) {
    SCOPED_TRACE(StopSignalName(c.signal));
    TempDir d;
    // The quit is set far beyond the shot, so the signal is what ends the run.
    test::WriteFile(d / "s.txt", "0.05 shot " + d / "shot.png" + "\n3000 quit\n");
    const pid_t pid = testing::SpawnDenim(
        {"--headless", "--scene", c.scene, "--script", d / "s.txt", "--trace", d / "t.jsonl",
         "--data-dir", d / "data", "--cache-dir", d / "cache", "--pictures-dir", d / "pictures"},
        d / "out.txt");
    ASSERT_TRUE(WaitForShot(d / "shot.png", pid)) << test::ReadFile(d / "out.txt").value_or("");
    ASSERT_EQ(::kill(pid, c.signal), 0);
    const auto end = testing::WaitChild(pid);
    ASSERT_TRUE(end) << "the run did not end";
    EXPECT_EQ(end->signal, 0);
    EXPECT_EQ(end->status, c.status);
    const std::vector<std::string> lines = TraceLines(d / "t.jsonl");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
      EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
    const nlohmann::json last = nlohmann::json::parse(lines.back());
    EXPECT_EQ(last["ev"], "log");
    EXPECT_EQ(last["text"], "stopped by " + StopSignalName(c.signal));
    EXPECT_GT(last["f"].get<int>(), 1);
  }
}

}  // namespace
}  // namespace denim
