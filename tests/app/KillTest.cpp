// Kills the game with SIGKILL at random moments of a level's end and reads the store as the
// next launch does: the level and coins are those of the last completed save (the level
// first, its coins 2.5 s later), never lower, never torn; a kill during a rewarded ad pays
// its 300 coins once or not at all. A handful of kills run with the tests; for a soak run
//   DENIM_KILLS=100 build/debug/tests/test_app --gtest_filter='KillAtTheLevelEnd.*'
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/Prefs.h"
#include "platform/Trace.h"
#include "support/FileTestSupport.h"

extern char** environ;

namespace denim {
namespace {

using test::TempDir;

constexpr int kDefaultKills = 4;

int Kills() {
  const char* n = std::getenv("DENIM_KILLS");
  return n ? std::max(1, std::atoi(n)) : kDefaultKills;
}

// Each level: start, a colour, a sticker dragged onto her thigh and painted for over five
// seconds, the catwalk; the share panel shows 3.05 s after the last next.
// At 270 x 480, as the level scripts.
const std::string kDesign =
    "+0.5 press NextButton\n"
    "+0.5 press Sticker0\n"
    "+0.3 drag 158 228 160 224 0.4\n"
    "+0.6 press DoneButton\n"
    "+0.5 press NextButton\n"
    "+0.8 down 152 226\n"
    "+0.1 move 153 226\n"
    "+0.8 move 152 227\n"
    "+0.3 move 125 220\n"
    "+0.3 move 150 235\n"
    "+0.3 move 130 250\n"
    "+0.3 move 145 225\n"
    "+0.3 move 120 240\n"
    "+0.3 move 150 245\n"
    "+0.3 move 135 215\n"
    "+0.3 move 140 255\n"
    "+0.3 move 125 230\n"
    "+0.3 move 150 225\n"
    "+0.3 move 130 240\n"
    "+0.3 move 145 250\n"
    "+0.3 move 120 225\n"
    "+0.3 move 150 240\n"
    "+0.3 move 135 230\n"
    "+0.3 move 140 220\n"
    "+0.3 move 125 250\n"
    "+0.3 move 145 235\n"
    "+0.3 up\n"
    "+1   press NextButton\n";
const std::string kNextLevel = "0.8 press StartButton\n+0.6 press JeansColor2\n" + kDesign +
                               "+3.3 press PhotoButton\n+1.0 press NextLevelButton\n+3.5 quit\n";
const std::string kDoubleCoins =
    "0.8 press StartButton\n+0.6 press JeansColor2\n" + kDesign +
    "+3.3 press PhotoButton\n+1.0 press DoubleCoinsButton\n+5.2 press AdCloseButton\n+3.5 quit\n";

struct Progress {
  int32_t level = 1;
  int32_t coins = 0;
};

class KillAtTheLevelEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "data").c_str(), 0700);
    test::WriteFile(dir / "data/ads.json",
                    R"({"sdkKey": "k", "units": {"Android_Inter": "i", "Android_rewarded": "r",
                       "Android_banner": "b"}})");
  }

  // Starts the game on `script`; -1 when it cannot be started.
  pid_t Launch(const std::string& script) {
    const std::string bin = DENIM_BINARY;
    std::vector<std::string> args = {
        bin,           "--headless",  "--size",         "270x480",
        "--ads",       "latency=0.1", "--dt",           "0.05",
        "--script",    script,        "--data-dir",     dir / "data",
        "--cache-dir", dir / "cache", "--pictures-dir", dir / "pictures"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  // Seconds of wall time a whole run of `script` takes here.
  double Measure(const std::string& script) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Launch(script);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // The store as the next launch reads it.
  Progress Read() {
    Prefs::Open(dir / "data/prefs.txt");
    return Progress{Prefs::GetInt("levelSaveId", 1), Prefs::GetInt("coinSaveId", 0)};
  }

  // Kills runs of `script` at random moments; `payout` is the fixed pay of the path, or -1
  // for the rating's.
  void Soak(const std::string& scriptText, int payout, int kills, uint32_t seed) {
    const std::string script = dir / "level_end.txt";
    test::WriteFile(script, scriptText);
    Progress last = Read();
    const double whole = Measure(script);
    // The run from its start: the level end sits in its second half.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> when(0.3 * whole, 1.05 * whole);
    last = CheckStep(last, Read(), payout, "measuring run");
    int partial = 0;
    for (int k = 0; k < kills; ++k) {
      const pid_t pid = Launch(script);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
      const Progress now = Read();
      partial += now.level != last.level && now.coins == last.coins;
      last = CheckStep(last, now, payout, "kill " + std::to_string(k));
      if (HasFailure()) return;
    }
    struct stat st {};
    EXPECT_NE(::stat((dir / "data/prefs.txt.corrupt").c_str(), &st), 0) << "a torn store";
    std::printf("%d kills, %d between the level's save and its coins\n", kills, partial);
  }

  // One run's change: nothing, the level alone, or the level and its coins.
  Progress CheckStep(Progress before, Progress after, int payout, const std::string& what) {
    EXPECT_TRUE(after.level == before.level || after.level == before.level + 1)
        << what << ": level " << before.level << " -> " << after.level;
    EXPECT_GE(after.coins, before.coins) << what;
    if (after.coins != before.coins) {
      EXPECT_EQ(after.level, before.level + 1) << what << ": coins before the level";
      if (payout >= 0) {
        EXPECT_EQ(after.coins - before.coins, payout) << what;
      }
    }
    return after;
  }

  TempDir dir;
};

TEST_F(KillAtTheLevelEnd, TheNextLevelPathKeepsTheLastCompletedSave) {
  Soak(kNextLevel, -1, Kills(), 11);
}

TEST_F(KillAtTheLevelEnd, ARewardedAdPaysItsThreeHundredOnceOrNotAtAll) {
  Soak(kDoubleCoins, 300, Kills(), 23);
}

}  // namespace
}  // namespace denim
