/*
 * Checks an analytics log that appends each event to a file as one line of JSON and notes it in
 * the trace as well. The tests send events, then read both sides back: the file as parsed lines or
 * raw text, the trace as events and log lines. Trouble comes from FaultOps, which ScopedOps puts
 * in place for a scope, from planted links, folders and FIFOs, and from a forked child killed
 * while it writes. An event that cannot be written must still reach the trace, and a run of
 * failures is logged once.
 */
#include "platform/services/FileAnalytics.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "support/FileTestSupport.h"

namespace denim {
namespace {

// Points the file roots into a temporary folder, captures the trace, and names the log file that
// most tests share.
class FileAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Files::SetRoots(dir / "data", dir / "cache", dir / "pictures"); }

  // Parses the file line by line, and gives an empty list if there is no file. A torn line makes
  // the parse throw, so this suits only tests that expect whole lines.
  std::vector<Json> FileLines() {
    std::vector<Json> out;
    std::istringstream in(test::ReadFile(path).value_or(""));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  }

  test::TraceCapture trace;
  test::TempDir dir;
  // Built from dir, so it must stay declared after it: members are initialised in the order they
  // are declared.
  std::string path = dir / "data/analytics.jsonl";
};

TEST_F(FileAnalyticsTest, EachEventIsOneLineOnDiskBeforeTheCallReturns) {
  FileAnalytics a(path);
  a.Initialize();
  // Read while the object is still alive and without any flush, so the line must already have left
  // the process's own buffers.
  EXPECT_EQ(FileLines().size(), 1u);
  a.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  EXPECT_EQ(FileLines().size(), 2u);
  a.NewProgressionEvent(ProgressionStatus::Complete, "level 3");
  a.NewBusinessEventGooglePlay("USD", 199, "coins", "pack_small", "shop", "rcpt-123", "sig-456");
  const std::vector<Json> lines = FileLines();
  ASSERT_EQ(lines.size(), 4u);
  // Whole records are compared, so an extra or missing field fails the test; the order of the keys
  // does not matter.
  EXPECT_EQ(lines[0], Json::parse(R"({"event":"initialize"})"));
  EXPECT_EQ(lines[1],
            Json::parse(R"({"event":"progression","status":"Start","name":"Game Launched"})"));
  EXPECT_EQ(lines[2]["status"], "Complete");
  EXPECT_EQ(lines[3], Json::parse(R"({"event":"business","store":"google_play","currency":"USD",
      "amount":199,"itemType":"coins","itemId":"pack_small","cartType":"shop",
      "receipt":"rcpt-123","signature":"sig-456"})"));

  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner may read or write the file, which holds receipts and signatures. The mask
  // strips the file type from the mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const auto events = Trace::Events("analytics");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1]["name"], "Game Launched");
  EXPECT_EQ(events[3]["receipt"], true) << "the trace says a receipt came, not what it is";
  for (const std::string& l : Trace::Lines()) {
    EXPECT_EQ(l.find("rcpt-123"), std::string::npos);
    EXPECT_EQ(l.find("sig-456"), std::string::npos);
  }
  // The trace gives the path under the roots, without the temporary folder in front.
  EXPECT_EQ(Trace::Events("file").back()["path"], "data/analytics.jsonl");
}

TEST_F(FileAnalyticsTest, ALineTornByAKillIsClosedBeforeTheNextEvent) {
  // The second record stops midway and has no newline. The first new event must add one before
  // itself and the second must not; the torn bytes stay in the file as a line of their own.
  test::WriteFile(path, "{\"event\":\"initialize\"}\n{\"event\":\"progre");
  FileAnalytics a(path);
  a.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  a.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  const std::string text = test::ReadFile(path).value();
  EXPECT_EQ(text,
            "{\"event\":\"initialize\"}\n{\"event\":\"progre\n"
            "{\"event\":\"progression\",\"status\":\"Start\",\"name\":\"Game Launched\"}\n"
            "{\"event\":\"progression\",\"status\":\"Start\",\"name\":\"Game Launched\"}\n");
}

TEST_F(FileAnalyticsTest, AFileThatCannotBeWrittenGivesOneLineAndTheGameGoesOn) {
  test::FaultOps ops;
  ops.fault = test::Fault::Open;
  ops.err = EACCES;
  test::ScopedOps scoped(&ops);
  FileAnalytics a(path);
  for (int i = 0; i < 3; ++i) a.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  EXPECT_EQ(Trace::Events("error").size(), 1u);
  EXPECT_NE(Trace::Events("error")[0]["text"].get<std::string>().find("data/analytics.jsonl"),
            std::string::npos);
  EXPECT_EQ(Trace::Events("analytics").size(), 3u) << "the trace still has every event";

  // The fault moves from opening to writing, but no event has succeeded in between, so it is still
  // the same run of failures and adds no line.
  ops.fault = test::Fault::Write;
  a.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  EXPECT_EQ(Trace::Events("error").size(), 1u) << "one line for a run of failures";
  ops.fault = test::Fault::None;
  a.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  // The same object writes again once the fault is gone. The four events that failed are not kept
  // for later, so only the fifth is in the file.
  EXPECT_EQ(FileLines().size(), 1u);
}

TEST_F(FileAnalyticsTest, ASymlinkAtTheFileIsNotWrittenThrough) {
  const std::string target = dir / "victim.txt";
  test::WriteFile(target, "untouched");
  // Here the file itself is the link; a linked folder is among the cases of the next test.
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  FileAnalytics a(path);
  a.Initialize();
  EXPECT_EQ(test::ReadFile(target), "untouched");
  EXPECT_EQ(Trace::Events("error").size(), 1u);
}

// The events log gets the store's rules: nothing is written into a data folder the store would
// refuse, nor through a hard link, into another user's file or into a FIFO (a full one would
// hang the game). Each is said in one line however many events follow, and the game goes on:
// the trace still has every event.
TEST_F(FileAnalyticsTest, WhatTheStoreWouldRefuseIsNotWrittenAndSaidOnce) {
  // Neither may change in any case: victim is the target of the hard link, and real, the target of
  // the folder link, must stay empty.
  const std::string victim = dir / "victim.txt";
  const std::string real = dir / "real";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* logged;  // nullptr: written
    // Gets the path of a folder that does not exist yet, creates what the case needs there, sets
    // faults in ops if it has to, and returns the file to log into.
    std::function<std::string(const std::string& folder, test::FaultOps& ops)> plant;
  };
  // Makes a plant that creates only the folder. The umask can take bits away from mkdir's mode, so
  // chmod sets the exact ones.
  auto inFolder = [](mode_t mode) {
    return [mode](const std::string& f, test::FaultOps&) {
      EXPECT_EQ(::mkdir(f.c_str(), 0700), 0);
      EXPECT_EQ(::chmod(f.c_str(), mode), 0);
      return f + "/analytics.jsonl";
    };
  };
  // The first case is the one that must be written. Its folder differs from the refused 0777 one
  // only by the sticky bit, which keeps other users from removing or renaming files they do not
  // own. The foreign file and the FIFO lie in such an accepted folder too, so their refusal comes
  // from the file and not from the folder.
  const Case cases[] = {
      {"a sticky folder open to all", nullptr, inFolder(01777)},
      {"a hard link to another file", "it has other hard links",
       [&](const std::string& f, test::FaultOps&) {
         EXPECT_EQ(::mkdir(f.c_str(), 0700), 0);
         EXPECT_EQ(::link(victim.c_str(), (f + "/analytics.jsonl").c_str()), 0);
         return f + "/analytics.jsonl";
       }},
      {"another user's file", "it is another user's file",
       [&](const std::string& f, test::FaultOps& ops) {
         EXPECT_EQ(::mkdir(f.c_str(), 01777), 0);
         EXPECT_EQ(::chmod(f.c_str(), 01777), 0);
         test::WriteFile(f + "/analytics.jsonl", "keep me\n");
         // Giving a file away takes privileges, so the owner is faked for this one path, with an
         // id that differs from the running user's.
         ops.fakeOwnerOf = f + "/analytics.jsonl";
         ops.fakeOwner = ::geteuid() + 1000;
         return f + "/analytics.jsonl";
       }},
      {"a FIFO", "it is a FIFO",
       [](const std::string& f, test::FaultOps&) {
         EXPECT_EQ(::mkdir(f.c_str(), 01777), 0);
         EXPECT_EQ(::chmod(f.c_str(), 01777), 0);
         EXPECT_EQ(::mkfifo((f + "/analytics.jsonl").c_str(), 0666), 0);
         return f + "/analytics.jsonl";
       }},
      {"a symlink to a folder", "is a symlink",
       [&](const std::string& f, test::FaultOps&) {
         EXPECT_EQ(::symlink(real.c_str(), f.c_str()), 0);
         return f + "/analytics.jsonl";
       }},
      {"a folder open to all", "is writable by others", inFolder(0777)},
      {"another user's folder", "belongs to another user",
       [](const std::string& f, test::FaultOps& ops) {
         EXPECT_EQ(::mkdir(f.c_str(), 0700), 0);
         ops.fakeOwnerOf = f;
         ops.fakeOwner = ::geteuid() + 1000;
         return f + "/analytics.jsonl";
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(victim, "keep me\n");
    // Starts the capture anew, so that the counts of events and log lines below are those of this
    // case.
    Trace::CaptureToMemory();
    test::FaultOps ops;
    const std::string file = c.plant(dir / ("data" + std::to_string(n++)), ops);
    struct stat st {};
    const bool fifo = ::lstat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    // Held open so that what the game writes into the FIFO stays there to be seen.
    const int reader = fifo ? ::open(file.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    // A FIFO is left out, since reading it like a file could block. Where there is no file yet
    // this holds nothing, so the comparison at the end also shows that none was created.
    const std::optional<std::string> before = fifo ? std::nullopt : test::ReadFile(file);
    {
      // The faults last only for this block, so the checks after it see the real files and owners.
      test::ScopedOps scoped(&ops);
      FileAnalytics a(file);
      for (int i = 0; i < 3; ++i) a.NewProgressionEvent(ProgressionStatus::Start, "level 1");
    }
    EXPECT_EQ(Trace::Events("analytics").size(), 3u);
    EXPECT_EQ(test::ReadFile(victim), "keep me\n");
    EXPECT_TRUE(test::ListDir(real).empty());
    const auto lines = test::TraceCapture::LogLines();
    if (!c.logged) {
      EXPECT_TRUE(lines.empty());
      const std::string text = test::ReadFile(file).value_or("");
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
      continue;
    }
    EXPECT_EQ(lines.size(), 1u);
    // The count above does not stop the test when it fails, so an empty list must not be indexed
    // here.
    const std::string text = lines.empty() ? "" : lines[0]["text"].get<std::string>();
    EXPECT_NE(text.find("analytics.jsonl"), std::string::npos) << text;
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    if (fifo) {
      char got[64];
      // With nothing in the FIFO a read that does not block gives 0 or -1, depending on whether a
      // writer has it open; a positive count means that bytes arrived.
      EXPECT_LT(::read(reader, got, sizeof got), 1) << "an event went into the FIFO";
      ::close(reader);
    } else {
      EXPECT_EQ(test::ReadFile(file), before);
    }
  }
}

// A child sends events without end and reports each one that returned; killed at a random
// moment, the file holds every reported event whole and in order, at most one torn line
// after them, and the next run's events are whole again.
TEST_F(FileAnalyticsTest, AKillLosesAtMostTheEventBeingWritten) {
  constexpr int kKills = 40;
  // The fixed seed repeats the same delays in every run, though where the kill lands still depends
  // on scheduling.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ::unlink(path.c_str());
    // The child sends the number of each finished event through this pipe, and the parent holds
    // the file to those numbers.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // The child got the parent's trace through the fork and closes its copy before its endless
      // loop.
      Trace::Close();
      FileAnalytics a(path);
      for (int n = 0;; ++n) {
        a.NewProgressionEvent(ProgressionStatus::Start, "event " + std::to_string(n));
        // The number goes out only after the call has returned, so each number in the pipe stands
        // for an event that must be in the file. Leaving with _exit skips the destructors and exit
        // handlers the child inherited, among them the fixture's.
        if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(1);
      }
    }
    ::close(fds[1]);
    int first = -1;
    // Waits for the first report, so that the delay runs from a child already writing and at least
    // one event is certain.
    ASSERT_EQ(::read(fds[0], &first, sizeof first), static_cast<long>(sizeof first));
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    // Once the child is gone no write end of the pipe is open, so the loop below meets the end of
    // the data and does not hang.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Starts from the number already taken out of the pipe and ends as the last one reported.
    int done = first;
    for (int n = 0; ::read(fds[0], &n, sizeof n) == static_cast<long>(sizeof n);) done = n;
    ::close(fds[0]);

    // Stands for the next run: a new object on the same file, which must close a torn line before
    // it adds its own.
    FileAnalytics(path).NewProgressionEvent(ProgressionStatus::Start, "after");
    std::istringstream in(test::ReadFile(path).value_or(""));
    std::vector<std::string> names;
    int torn = 0;
    for (std::string line; std::getline(in, line);) {
      // With exceptions off, a torn line comes back as discarded and can be counted.
      const Json j = Json::parse(line, nullptr, false);
      if (j.is_discarded()) {
        ++torn;
        continue;
      }
      names.push_back(j["name"]);
    }
    ASSERT_LE(torn, 1);
    // Events 0 to done make done + 1 names, and "after" is one more: with done = 5, at least 7.
    // There may be more, because an event can be written whole just before the kill and never be
    // reported.
    ASSERT_GE(static_cast<int>(names.size()), done + 2);
    for (int n = 0; n <= done; ++n) ASSERT_EQ(names[n], "event " + std::to_string(n));
    ASSERT_EQ(names.back(), "after");
  }
}

TEST_F(FileAnalyticsTest, TheRecordingSdkKeepsTheSameRecords) {
  RecordingAnalytics r;
  r.Initialize();
  r.NewProgressionEvent(ProgressionStatus::Fail, "boss");
  ASSERT_EQ(r.records.size(), 2u);
  // Index 0 is the initialize record. The kept record must equal the one AnalyticsSdk builds, so
  // tests that use the recorder see that same form.
  EXPECT_EQ(r.records[1], AnalyticsSdk::ProgressionRecord(ProgressionStatus::Fail, "boss"));
  EXPECT_EQ(Trace::Events("analytics").size(), 2u);
}

}  // namespace
}  // namespace denim
