// What a whole run of `denim` writes besides the game's own files: the trace and the frame
// dump, against a full disk, a planted symlink and a folder that cannot be made; what it reads
// and writes that the player names (the script, the recording, the trace) against what someone
// else planted there; and the private cache it makes for itself.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"
#include "support/ScopedEnv.h"

namespace denim {
namespace {

using test::TempDir;
using testing::RunDenim;

// A uid no one on this machine has.
constexpr uid_t kOtherUser = 4242;

// A run of the binary that may hang on what was planted: killed after `limit` seconds, so the
// test fails instead. Its output, and nullopt for a run that did not end.
struct Ended {
  std::optional<testing::ChildEnd> end;
  std::string output;
};
Ended RunLimited(const TempDir& d, const std::vector<std::string>& args,
                 double limit = testing::kHangSeconds) {
  const std::string out = d / "output.txt";
  const pid_t pid = testing::SpawnDenim(args, out);
  Ended e;
  e.end = testing::WaitChild(pid, limit);
  e.output = test::ReadFile(out).value_or("");
  return e;
}

std::vector<std::string> FolderArgs(const TempDir& d) {
  return {"--data-dir", d / "data", "--cache-dir", d / "cache", "--pictures-dir", d / "pictures"};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using test::ScopedEnv;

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

// A FIFO planted where the events log goes in a sticky data folder (anyone may add files to it),
// filled so that one more write would wait for ever: the game says so once and plays on.
TEST(RunFiles, AFullFifoAtTheEventsLogNeitherHangsTheGameNorStopsIt) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.5 quit\n");
  ASSERT_EQ(::mkdir((d / "data").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((d / "data").c_str(), 01777), 0);
  const std::string fifo = d / "data/analytics.jsonl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int held = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const std::string block(4096, 'x');
  while (::write(held, block.data(), block.size()) > 0) {
  }
  const Ended e = RunLimited(
      d, Join({"--headless", "--size", "270x480", "--script", d / "s.txt"}, FolderArgs(d)));
  ::close(held);
  ASSERT_TRUE(e.end) << "the run hung on the FIFO\n" << e.output;
  EXPECT_EQ(e.end->status, 0) << e.output;
  EXPECT_EQ(Count(e.output, "analytics.jsonl"), 1u) << e.output;
  EXPECT_NE(e.output.find("cannot append to data/analytics.jsonl: it is a FIFO"), std::string::npos)
      << e.output;
}

// What the player names on the command line is read or written only when it is a file of
// theirs (or a pipe of theirs, for the trace): a FIFO with no writer as the script no longer
// hangs the start, and the recording never overwrites the script it plays.
TEST(RunFiles, AScriptRecordingOrTraceThatIsNotOursIsRefusedWithOneLine) {
  TempDir d;
  test::WriteFile(d / "s.txt", "0.3 quit\n");
  ASSERT_EQ(::mkfifo((d / "script.fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((d / "trace.fifo").c_str(), 0600), 0);
  ASSERT_EQ(::link((d / "s.txt").c_str(), (d / "s-again.txt").c_str()), 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string line;  // what the one line of output starts with, for a refused run
  };
  const Case cases[] = {
      {"a FIFO as the script",
       {"--script", d / "script.fifo"},
       3,
       "denim: " + d / "script.fifo" + ": cannot read the script: it is not a regular file"},
      {"a folder as the script",
       {"--script", d.path()},
       3,
       "denim: " + d.path() + ": is a folder, not a script"},
      {"the recording over the script",
       {"--script", d / "s.txt", "--record", d / "s.txt"},
       1,
       "denim: cannot record to " + d / "s.txt" + ": it is the --script file"},
      {"the recording over a second name of the script",
       {"--script", d / "s.txt", "--record", d / "s-again.txt"},
       1,
       "denim: cannot record to " + d / "s-again.txt" + ": it is the --script file"},
      {"our FIFO with a reader as the trace",
       {"--script", d / "s.txt", "--trace", d / "trace.fifo"},
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int reader = ::open((d / "trace.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Ended e = RunLimited(
        d, Join(Join({"--headless", "--scene", "demo", "--size", "64x64"}, c.args), FolderArgs(d)),
        60);
    ::close(reader);
    EXPECT_EQ(test::ReadFile(d / "s.txt"), "0.3 quit\n");
    if (!e.end) {
      ADD_FAILURE() << "the run hung\n" << e.output;
      continue;
    }
    EXPECT_EQ(e.end->status, c.status) << e.output;
    if (c.status == 0) continue;
    EXPECT_EQ(e.output.rfind(c.line, 0), 0u) << e.output;
    EXPECT_EQ(Count(e.output, "\n"), 1u) << e.output;
  }

  // A script handed over as a pipe of the caller's (--script <(...)) is still read.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "0.2 quit\n", 9), 9);
  ::close(fds[1]);
  const Ended piped = RunLimited(d, Join({"--headless", "--scene", "demo", "--size", "64x64",
                                          "--script", "/dev/fd/" + std::to_string(fds[0])},
                                         FolderArgs(d)));
  ::close(fds[0]);
  ASSERT_TRUE(piped.end) << piped.output;
  EXPECT_EQ(piped.end->status, 0) << piped.output;
}

// Files of another user need root to be made; the checks are the same as for the rows above.
TEST(RunFiles, AnotherUsersScriptRecordingOrTraceIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
  TempDir d;
  test::WriteFile(d / "s.txt", "0.3 quit\n");
  test::WriteFile(d / "theirs.txt", "0.1 shot " + d / "x.png" + "\n0.3 quit\n");
  test::WriteFile(d / "their-trace.jsonl", "theirs\n");
  ASSERT_EQ(::mkfifo((d / "their.fifo").c_str(), 0666), 0);
  for (const char* name : {"theirs.txt", "their-trace.jsonl", "their.fifo"}) {
    ASSERT_EQ(::chown((d / name).c_str(), kOtherUser, kOtherUser), 0);
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"their script",
       {"--script", d / "theirs.txt"},
       3,
       "denim: " + d / "theirs.txt" + ": cannot read the script: it is another user's file"},
      {"their FIFO as the trace",
       {"--script", d / "s.txt", "--trace", d / "their.fifo"},
       1,
       "denim: cannot write " + d / "their.fifo" + ": it is another user's FIFO"},
      {"their file as the trace",
       {"--script", d / "s.txt", "--trace", d / "their-trace.jsonl"},
       1,
       "denim: cannot write " + d / "their-trace.jsonl" + ": it is another user's file"},
      {"their FIFO as the recording",
       {"--script", d / "s.txt", "--record", d / "their.fifo"},
       1,
       "denim: cannot record to " + d / "their.fifo" + ": cannot write " + d / "their.fifo" +
           ": it is another user's FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Their reader is there: without the check the lines would go to it.
    const int reader = ::open((d / "their.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Ended e = RunLimited(
        d, Join(Join({"--headless", "--scene", "demo", "--size", "64x64"}, c.args), FolderArgs(d)),
        60);
    char got[16];
    EXPECT_LT(::read(reader, got, sizeof got), 1) << "lines went to their reader";
    ::close(reader);
    ASSERT_TRUE(e.end) << "the run hung\n" << e.output;
    EXPECT_EQ(e.end->status, c.status) << e.output;
    EXPECT_EQ(e.output.rfind(c.line, 0), 0u) << e.output;
    EXPECT_EQ(Count(e.output, "\n"), 1u) << e.output;
    EXPECT_EQ(test::ReadFile(d / "their-trace.jsonl"), "theirs\n");
    EXPECT_FALSE(test::ReadFile(d / "x.png").has_value());
  }
}

// A refused cache folder gives the run a fresh private one under $TMPDIR; it holds the photo
// and the made art, and it goes when the run ends, whether it ended by itself or by a signal.
TEST(RunFiles, TheFreshPrivateCacheGoesWhenTheRunEnds) {
  TempDir d;
  const std::string tmp = d / "tmp";
  ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((d / "cache").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((d / "cache").c_str(), 0777), 0);
  ScopedEnv tmpdir("TMPDIR", tmp);
  test::WriteFile(d / "quit.txt", "0.5 quit\n");
  test::WriteFile(d / "long.txt", "600 quit\n");
  struct Case {
    const char* name;
    int signal;  // 0: the script ends the run
  };
  for (const Case c :
       {Case{"the script's end", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
    SCOPED_TRACE(c.name);
    const std::string trace = d / "t.jsonl";
    const std::string out = d / "output.txt";
    ::unlink(trace.c_str());
    const pid_t pid =
        testing::SpawnDenim(Join({"--headless", "--size", "270x480", "--trace", trace, "--script",
                                  c.signal ? d / "long.txt" : d / "quit.txt"},
                                 FolderArgs(d)),
                            out);
    bool sawFallback = false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(testing::kHangSeconds);
    while (c.signal && std::chrono::steady_clock::now() < deadline) {
      // Signalled once the level is up and the cache has been written.
      sawFallback = sawFallback || !test::ListDir(tmp).empty();
      if (test::ReadFile(trace).value_or("").find("\"ev\":\"scene\"") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (c.signal) ::kill(pid, c.signal);
    const std::optional<testing::ChildEnd> end = testing::WaitChild(pid);
    const std::string output = test::ReadFile(out).value_or("");
    ASSERT_TRUE(end) << output;
    EXPECT_EQ(end->status, c.signal ? 128 + c.signal : 0) << output;
    EXPECT_NE(output.find("using a fresh private one, " + tmp + "/denim-atelier-cache-"),
              std::string::npos)
        << output;
    if (c.signal) {
      EXPECT_TRUE(sawFallback);
    }
    EXPECT_TRUE(test::ListDir(tmp).empty()) << *test::ListDir(tmp).begin();
    EXPECT_TRUE(test::ListDir(d / "cache").empty()) << "the refused folder is left alone";
  }
}

}  // namespace
}  // namespace denim
