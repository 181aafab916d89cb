#include "platform/Prefs.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

using test::Fault;
using test::FaultOps;
using test::ListDir;
using test::ReadFile;
using test::ScopedOps;
using test::TempDir;
using test::TraceCapture;
using test::WriteFile;

using Values = std::map<std::string, int32_t>;

class PrefsTest : public testing::Test {
 protected:
  void SetUp() override {
    Files::SetRoots(tmp / "data", tmp / "cache", tmp / "pictures");
    path = Files::DataDir() + "/prefs.txt";
  }
  void TearDown() override { Files::SetOps(nullptr); }

  // Runs `body` in a child process and waits for its exit status.
  template <class F>
  static int InChild(F&& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir tmp;
  TraceCapture trace;
  std::string path;
};

// Keys that need escaping, and the extremes of a 32-bit value.
const Values kOddValues = {
    {"", 7},     {"coins", 120},      {"a b", INT32_MIN},        {"=", INT32_MAX},
    {"%41", -1}, {"x=1\nend 0 0", 0}, {"\xc3\xa9t\xc3\xa9", 42}, {std::string("\x01\xff\0z", 4), 5},
};

TEST_F(PrefsTest, ValuesSurviveANewProcess) {
  const int status = InChild([&] {
    Prefs::Open(path);
    for (const auto& [k, v] : kOddValues) Prefs::SetInt(k, v);
    return Prefs::Save() ? 0 : 1;
  });
  ASSERT_EQ(status, 0);
  Prefs::Open(path);
  EXPECT_EQ(Prefs::Values(), kOddValues);
  EXPECT_TRUE(Prefs::HasKey("a b"));
  EXPECT_EQ(Prefs::GetInt("=", 3), INT32_MAX);
  EXPECT_EQ(Prefs::GetInt("missing", 3), 3);
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

TEST_F(PrefsTest, TheFileIsReadableText) {
  Prefs::Open(path);
  Prefs::SetInt("sound on", 1);
  Prefs::SetInt("coins", 120);
  ASSERT_TRUE(Prefs::Save());
  // The checksum is CRC-32 of everything before the end line.
  EXPECT_EQ(ReadFile(path), "denim-prefs 1\ncoins=120\nsound%20on=1\nend 2 76cc5e5a\n");
}

// The player's progress is theirs alone: a store saved over an old one others could read is
// not readable by them either, in a folder only the player can enter.
TEST_F(PrefsTest, TheStoreAndItsFolderAreThePlayersAlone) {
  WriteFile(path, Prefs::Encode({{"coins", 1}}));
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  Prefs::Open(path);
  Prefs::SetInt("coins", 2);
  ASSERT_TRUE(Prefs::Save());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Files::DataDir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrefsTest, AMissingStoreReadsAsEmptyQuietly) {
  Prefs::SetInt("left over", 1);
  Prefs::Open(path);
  EXPECT_TRUE(Prefs::Values().empty());
  EXPECT_TRUE(TraceCapture::LogLines().empty());
  EXPECT_TRUE(ListDir(Files::DataDir()).empty());
}

TEST_F(PrefsTest, AnUnreadableStoreStartsWithDefaultsAndIsKeptAside) {
  const std::string valid = Prefs::Encode({{"coins", 5}, {"level", 3}});
  std::string badSum = valid;
  badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"truncated", valid.substr(0, valid.size() - 3)},
      {"without its end line", valid.substr(0, valid.find("end "))},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
      {"another header", "denim-prefs 2\nend 0 0\n"},
      {"bad checksum", badSum},
      {"wrong count", "denim-prefs 1\ncoins=5\nend 2 0\n"},
      {"key twice", "denim-prefs 1\na=1\na=2\nend 2 0\n"},
      {"value out of range", "denim-prefs 1\na=2147483648\nend 1 0\n"},
      {"value with a plus", "denim-prefs 1\na=+5\nend 1 0\n"},
      {"an escape of a plain byte", "denim-prefs 1\n%61=5\nend 1 0\n"},
      {"a line after the end", valid + "a=1\n"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Trace::CaptureToMemory();
    ::unlink((path + ".corrupt").c_str());
    WriteFile(path, bytes);

    Prefs::Open(path);
    EXPECT_TRUE(Prefs::Values().empty());
    EXPECT_EQ(Prefs::GetInt("coins", 9), 9);
    EXPECT_EQ(ReadFile(path + ".corrupt"), bytes);
    EXPECT_FALSE(ReadFile(path).has_value());
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0]["text"].get<std::string>().find("prefs.txt.corrupt"), std::string::npos);

    // The game goes on: the next save writes a good store.
    Prefs::SetInt("coins", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(path);
    EXPECT_EQ(Prefs::Values(), (Values{{"coins", 1}}));
  }
}

// A store that is there but cannot be read holds the player's coins: it is kept aside like a
// corrupt one, never replaced by the first save.
TEST_F(PrefsTest, AStoreThatCannotBeReadIsKeptAsideNotSavedOver) {
  const std::string saved = Prefs::Encode({{"coins", 250}});
  struct Case {
    const char* name;
    std::function<void(FaultOps&)> deny;
  };
  std::vector<Case> cases = {
      {"a read that fails", [](FaultOps& ops) { ops.fault = Fault::OpenExisting; }},
  };
  // Root reads any file whatever its mode: there only the injected failure shows the case.
  if (::geteuid() != 0) {
    cases.push_back({"no read permission", [&](FaultOps&) { ::chmod(path.c_str(), 0); }});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink((path + ".corrupt").c_str());
    WriteFile(path, saved);
    Trace::CaptureToMemory();
    FaultOps ops;
    ops.err = EACCES;
    c.deny(ops);
    {
      ScopedOps scoped(&ops);
      Prefs::Open(path);
    }
    EXPECT_TRUE(Prefs::Values().empty());
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0]["text"];
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_NE(text.find("data/prefs.txt.corrupt"), std::string::npos) << text;

    Prefs::SetInt("coins", 1);
    ASSERT_TRUE(Prefs::Save());
    ::chmod((path + ".corrupt").c_str(), 0600);
    EXPECT_EQ(ReadFile(path + ".corrupt"), saved);
  }
}

// Each corruption is kept: the first ones and always the newest, in a bounded set of names.
TEST_F(PrefsTest, EveryCorruptStoreIsKeptAsideAndNoneOverwritesTheFirst) {
  constexpr int kCorruptions = 12;
  for (int i = 1; i <= kCorruptions; ++i) {
    WriteFile(path, "broken store " + std::to_string(i));
    Trace::CaptureToMemory();
    Prefs::Open(path);
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string kept =
        i == 1 ? "prefs.txt.corrupt" : "prefs.txt.corrupt." + std::to_string(std::min(i, 9));
    EXPECT_NE(lines[0]["text"].get<std::string>().find("data/" + kept), std::string::npos)
        << lines[0]["text"];
  }
  EXPECT_EQ(ReadFile(path + ".corrupt"), "broken store 1");
  for (int slot = 2; slot <= 8; ++slot) {
    EXPECT_EQ(ReadFile(path + ".corrupt." + std::to_string(slot)),
              "broken store " + std::to_string(slot));
  }
  EXPECT_EQ(ReadFile(path + ".corrupt.9"), "broken store " + std::to_string(kCorruptions));
  EXPECT_EQ(ListDir(Files::DataDir()).size(), 9u);
}

// What cannot be used and cannot be moved aside is left alone: the game plays on with
// defaults, says so once, and no save replaces it.
TEST_F(PrefsTest, AStoreThatCannotBeUsedOrKeptAsideIsNeverSavedOver) {
  const std::string victim = tmp / "victim";
  ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* logged;
    // Plants what stands in the way; returns the path that must stay as it is.
    std::function<std::string(FaultOps&)> plant;
  };
  const Case cases[] = {
      {"a folder at the path", "it is a folder",
       [&](FaultOps&) {
         EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
         return path;
       }},
      // Opening a FIFO for reading waits for a writer: the start must not.
      {"a FIFO at the path", "not a regular file",
       [&](FaultOps&) {
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return path;
       }},
      {"a corrupt store that cannot be moved", "could not be kept aside",
       [&](FaultOps& ops) {
         WriteFile(path, "broken");
         ops.fault = Fault::Rename;
         return path;
       }},
      {"a data folder that is a symlink", "is a symlink",
       [&](FaultOps&) {
         ::rmdir(Files::DataDir().c_str());
         EXPECT_EQ(::symlink(victim.c_str(), Files::DataDir().c_str()), 0);
         return Files::DataDir();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Files::SetRoots(dir / "data", dir / "cache", dir / "pictures");
    path = Files::DataDir() + "/prefs.txt";
    FaultOps ops;
    const std::string watched = c.plant(ops);
    struct stat before {};
    ASSERT_EQ(::lstat(watched.c_str(), &before), 0);
    Trace::CaptureToMemory();
    {
      ScopedOps scoped(&ops);
      Prefs::Open(path);
    }
    Prefs::SetInt("coins", 7);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Prefs::Save());
    EXPECT_EQ(Prefs::GetInt("coins"), 7);  // play goes on with the values in memory

    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0]["text"];
    EXPECT_NE(text.find(c.logged), std::string::npos) << text;
    EXPECT_NE(text.find("without saving"), std::string::npos) << text;
    const auto saves = Trace::Events("store");
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(saves.back()["ok"], false);
    struct stat after {};
    ASSERT_EQ(::lstat(watched.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_TRUE(ListDir(victim).empty());
  }
}

TEST(PrefsFormat, EveryCutOrFlippedByteIsRejected) {
  Values values;
  for (int i = 0; i < 10; ++i) values["key" + std::to_string(i)] = i * 1000 - 3;
  const std::string text = Prefs::Encode(values);
  Values read;
  std::string why;
  ASSERT_TRUE(Prefs::Decode(text, read, why));
  EXPECT_EQ(read, values);
  for (size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(Prefs::Decode(std::string_view(text).substr(0, n), read, why)) << n;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    std::string flipped = text;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x04);
    EXPECT_FALSE(Prefs::Decode(flipped, read, why)) << i << ": " << flipped;
  }
}

TEST_F(PrefsTest, AFailedSaveKeepsTheOldStoreAndTheNewValues) {
  const Fault faults[] = {Fault::Open, Fault::Write, Fault::Fsync, Fault::Close, Fault::Rename};
  for (Fault fault : faults) {
    SCOPED_TRACE(test::FaultName(fault));
    Prefs::Open(path);
    Prefs::DeleteAll();
    Prefs::SetInt("coins", 10);
    ASSERT_TRUE(Prefs::Save());
    const auto before = ReadFile(path);

    Trace::CaptureToMemory();
    Prefs::SetInt("coins", 20);
    FaultOps ops;
    ops.fault = fault;
    {
      ScopedOps scoped(&ops);
      EXPECT_FALSE(Prefs::Save());
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"prefs.txt"});
    EXPECT_EQ(TraceCapture::LogLines().size(), 1u);
    const auto store = Trace::Events("store");
    ASSERT_FALSE(store.empty());
    EXPECT_EQ(store.back()["save"], true);
    EXPECT_EQ(store.back()["ok"], false);
    EXPECT_EQ(Prefs::GetInt("coins"), 20);

    ASSERT_TRUE(Prefs::Save());
    Prefs::Open(path);
    EXPECT_EQ(Prefs::GetInt("coins"), 20);
  }
}

// A full disk fails every save while the game saves at every change: the run of failures is
// one line, the save that works again is one more, and a later failure starts a new run.
TEST_F(PrefsTest, ARunOfFailedSavesIsSaidOnceAndSoIsTheSaveThatWorksAgain) {
  Prefs::Open(path);
  FaultOps full;
  full.fault = Fault::Write;
  full.err = ENOSPC;
  auto saves = [&](int from, int count, bool fail) {
    ScopedOps scoped(fail ? &full : nullptr);
    for (int coins = from; coins < from + count; ++coins) {
      Prefs::SetInt("coins", coins);
      EXPECT_EQ(Prefs::Save(), !fail) << coins;
    }
  };
  saves(1, 5, true);
  std::vector<std::string> lines;
  for (const Json& line : TraceCapture::LogLines()) lines.push_back(line["text"]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot write data/prefs.txt: write failed"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find(std::strerror(ENOSPC)), std::string::npos) << lines[0];
  size_t failed = 0;
  for (const Json& e : Trace::Events("store")) failed += e.value("ok", true) ? 0 : 1;
  EXPECT_EQ(failed, 5u) << "the trace still shows every failed save";

  saves(6, 3, false);
  ASSERT_EQ(TraceCapture::LogLines().size(), 2u);
  EXPECT_EQ(TraceCapture::LogLines()[1]["text"],
            "the settings store data/prefs.txt is saved again");
  Values saved;
  std::string why;
  ASSERT_TRUE(Prefs::Decode(ReadFile(path).value_or(""), saved, why)) << why;
  EXPECT_EQ(saved, (Values{{"coins", 8}}));

  saves(9, 2, true);
  ASSERT_EQ(TraceCapture::LogLines().size(), 3u) << "a new run of failures is said again";
  EXPECT_NE(TraceCapture::LogLines()[2]["text"].get<std::string>().find("cannot write"),
            std::string::npos);
}

TEST_F(PrefsTest, ASaveNeverWritesThroughASymlink) {
  const std::string victim = tmp / "victim.txt";
  WriteFile(victim, "not a store");
  ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);

  Prefs::Open(path);  // not read through the link either
  EXPECT_TRUE(Prefs::Values().empty());
  Prefs::SetInt("coins", 3);
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(ReadFile(victim), "not a store");
  EXPECT_FALSE(test::IsSymlink(path));
  Prefs::Open(path);
  EXPECT_EQ(Prefs::GetInt("coins"), 3);
}

// The child of the kill test: counts up and saves, telling the parent on `fd` when a save
// starts ("S n") and when it has returned ("D n").
[[noreturn]] void SaveForever(const std::string& path, int fd) {
  Prefs::Open(path);
  int32_t v = Prefs::GetInt("counter", 0);
  char line[32];
  for (;;) {
    ++v;
    Prefs::SetInt("counter", v);
    Prefs::SetInt("mirror", -v);
    const int n = std::snprintf(line, sizeof line, "S %d\n", v);
    if (::write(fd, line, static_cast<size_t>(n)) != n) ::_exit(3);
    if (!Prefs::Save()) ::_exit(2);
    const int m = std::snprintf(line, sizeof line, "D %d\n", v);
    if (::write(fd, line, static_cast<size_t>(m)) != m) ::_exit(3);
  }
}

struct Progress {
  int32_t started = -1;
  int32_t done = -1;
};

// Reads the child's lines up to the first whole one, so the kill is timed from a running child.
std::string ReadFirstLine(int fd) {
  std::string got;
  char c = 0;
  while (got.find('\n') == std::string::npos && ::read(fd, &c, 1) == 1) got.push_back(c);
  return got;
}

// Reads the rest of the child's lines (to the end once it died) after `head`.
Progress ReadProgress(int fd, std::string all) {
  char buffer[4096];
  for (long n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, size_t(n));
  Progress p;
  size_t pos = 0;
  for (size_t nl; (nl = all.find('\n', pos)) != std::string::npos; pos = nl + 1) {
    const int32_t v = std::stoi(all.substr(pos + 2, nl - pos - 2));
    (all[pos] == 'S' ? p.started : p.done) = v;
  }
  return p;
}

TEST_F(PrefsTest, AKilledSaveLeavesTheLastSavedOrTheNewStore) {
  constexpr int kKills = 300;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayUs(0, 3000);  // a save takes about 1 ms
  int32_t known = 0;  // the counter the store held before this child
  int midSave = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[0]);
      SaveForever(path, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    const std::string head = ReadFirstLine(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;
    const Progress p = ReadProgress(pipeFds[0], head);
    ::close(pipeFds[0]);

    const int32_t saved = p.done >= 0 ? p.done : known;
    if (p.started > p.done) ++midSave;
    Trace::CaptureToMemory();
    Prefs::Open(path);
    ASSERT_TRUE(TraceCapture::LogLines().empty()) << TraceCapture::LogLines()[0].dump();
    const int32_t now = Prefs::GetInt("counter", 0);
    if (p.started > p.done) {
      ASSERT_TRUE(now == saved || now == p.started) << now << " vs " << saved << "/" << p.started;
    } else {
      ASSERT_EQ(now, saved);
    }
    ASSERT_EQ(Prefs::GetInt("mirror", 0), -now);
    // Temporary files of the dead child are cleared away when the store opens.
    const auto names = ListDir(Files::DataDir());
    ASSERT_TRUE(names.empty() || names == std::set<std::string>{"prefs.txt"});
    known = now;
  }
  EXPECT_GT(known, 0);
  // Most kills must land inside a save, or the test proves little.
  EXPECT_GT(midSave, kKills / 4);
}

TEST_F(PrefsTest, TraceShowsEveryChangeAndSave) {
  Prefs::Open(path);
  Prefs::SetInt("coins", 5);
  Prefs::SetInt("coins", 5);
  Prefs::DeleteKey("coins");
  Prefs::DeleteKey("never there");
  ASSERT_TRUE(Prefs::Save());
  std::vector<std::string> store;
  for (const Json& e : Trace::Events()) {
    if (e["ev"] == "store" || e["ev"] == "file") store.push_back(e.dump());
  }
  EXPECT_EQ(store, (std::vector<std::string>{
                       R"({"f":0,"t":0.0,"ev":"store","key":"coins","value":5})",
                       R"({"f":0,"t":0.0,"ev":"store","key":"coins","value":5})",
                       R"({"f":0,"t":0.0,"ev":"store","key":"coins","deleted":true})",
                       R"({"f":0,"t":0.0,"ev":"file","path":"data/prefs.txt","bytes":29})",
                       R"({"f":0,"t":0.0,"ev":"store","save":true})",
                   }));
}

}  // namespace
}  // namespace denim
