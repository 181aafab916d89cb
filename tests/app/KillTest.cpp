// Kills the game with SIGKILL at moments of a level's end read off its trace as it runs, and
// reads the store as the next launch does: the level and coins are those of the last completed
// save (the level first, its coins 2.5 s later), never lower, never torn; a kill during a
// rewarded ad pays its 300 coins once or not at all; every photo the lookbook names is whole. Half
// the kills are aimed between the level's save and its coins' (each tried again until one lands
// there), half fall anywhere in the second half of the run. A handful of kills run with the tests;
// for a soak run
//   DENIM_KILLS=100 build/debug/tests/test_app --gtest_filter='KillAtTheLevelEnd.*'
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "platform/Prefs.h"
#include "platform/Trace.h"
#include "services/Lookbook.h"
#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"
#include "support/TraceReader.h"

namespace denim {
namespace {

using test::TempDir;

constexpr int kDefaultKills = 4;
// Tries of one aimed kill before it counts as never landing in the window.
constexpr int kAimTries = 8;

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
const std::string kNextLevel = "0.8 press StartButton\n+0.8 press JeansColor2\n" + kDesign +
                               "+3.6 press PhotoButton\n+1.0 press NextLevelButton\n+3.5 quit\n";
const std::string kDoubleCoins =
    "0.8 press StartButton\n+0.8 press JeansColor2\n" + kDesign +
    "+3.6 press PhotoButton\n+1.0 press DoubleCoinsButton\n+5.6 press AdCloseButton\n+3.5 quit\n";

struct Progress {
  int32_t level = 1;
  int32_t coins = 0;
};

// The frames of a whole run's level save, coin save and last line.
struct LevelEnd {
  int64_t levelSave = -1;
  int64_t coinSave = -1;
  int64_t last = -1;
};

// Follows a run's saves line by line: the `store` save that comes after a key's change is
// that key's save.
class SaveWatch {
 public:
  // True when `e` completes the save of `key`.
  bool Saves(const Json& e, const std::string& key) {
    if (e["ev"] != "store") return false;
    if (e.value("key", "") == key) pending_ = true;
    if (!e.value("save", false) || !pending_) return false;
    pending_ = false;
    return true;
  }

 private:
  bool pending_ = false;
};

LevelEnd ReadLevelEnd(const std::vector<Json>& trace) {
  LevelEnd end;
  SaveWatch level, coins;
  for (const Json& e : trace) {
    const int64_t f = e["f"].get<int64_t>();
    if (level.Saves(e, "levelSaveId")) end.levelSave = f;
    if (coins.Saves(e, "coinSaveId")) end.coinSave = f;
    end.last = f;
  }
  return end;
}

class KillAtTheLevelEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "data").c_str(), 0700);
    test::WriteFile(dir / "data/ads.json",
                    R"({"sdkKey": "k", "units": {"Android_Inter": "i", "Android_rewarded": "r",
                       "Android_banner": "b"}})");
  }

  // Starts the game on `script`, tracing into a fresh `trace`.
  pid_t Launch(const std::string& script, const std::string& trace) {
    ::unlink(trace.c_str());
    return testing::SpawnDenim(
        {"--headless", "--size", "270x480", "--ads", "latency=0.1", "--dt", "0.05", "--script",
         script, "--trace", trace, "--data-dir", dir / "data", "--cache-dir", dir / "cache",
         "--pictures-dir", dir / "pictures"},
        "/dev/null");
  }

  // A whole run of `script`: where its saves fall.
  LevelEnd Measure(const std::string& script) {
    const std::string trace = dir / "whole.jsonl";
    const pid_t pid = Launch(script, trace);
    const auto end = testing::WaitChild(pid);
    EXPECT_TRUE(end && end->status == 0) << "the measuring run";
    return ReadLevelEnd(testing::ReadTrace(trace));
  }

  // Runs `script` and kills it at the first line of frame `frame` or later, once the level's
  // save has been traced when `afterLevelSave`; a run that ends first is a whole run.
  void KillAt(const std::string& script, int64_t frame, bool afterLevelSave) {
    const std::string trace = dir / "killed.jsonl";
    const pid_t pid = Launch(script, trace);
    ASSERT_GT(pid, 0);
    testing::TraceFollower follower(trace);
    SaveWatch level;
    bool levelSaved = false;
    const Json at = testing::FollowUntil(follower, pid, [&](const Json& e) {
      levelSaved = levelSaved || level.Saves(e, "levelSaveId");
      return (levelSaved || !afterLevelSave) && e["f"].get<int64_t>() >= frame;
    });
    if (!at.is_null()) ::kill(pid, SIGKILL);
    const auto end = testing::WaitChild(pid);
    ASSERT_TRUE(end) << "the run did not end";
    if (at.is_null()) {
      EXPECT_EQ(end->status, 0) << "a run that was not killed";
    }
  }

  // The store as the next launch reads it.
  Progress Read() {
    Prefs::Open(dir / "data/prefs.txt");
    return Progress{Prefs::GetInt("levelSaveId", 1), Prefs::GetInt("coinSaveId", 0)};
  }

  // Kills runs of `script`; `payout` is the fixed pay of the path, or -1 for the rating's.
  void Soak(const std::string& scriptText, int payout, int kills, uint32_t seed) {
    const std::string script = dir / "level_end.txt";
    test::WriteFile(script, scriptText);
    last_ = Read();
    const LevelEnd whole = Measure(script);
    ASSERT_GE(whole.levelSave, 0) << "no level save in the measuring run";
    ASSERT_GT(whole.coinSave, whole.levelSave) << "no coin save after the level's";
    last_ = CheckStep(last_, Read(), payout, "measuring run");
    std::mt19937 rng(seed);
    // The run from its start: the level end sits in its second half.
    std::uniform_int_distribution<int64_t> anywhere(whole.last * 3 / 10, whole.last * 21 / 20);
    // Well inside the window: the kill lands a little after the line it follows.
    std::uniform_int_distribution<int64_t> window(
        whole.levelSave, whole.levelSave + (whole.coinSave - whole.levelSave) * 3 / 5);
    int inWindow = 0;
    int aimed = 0;
    for (int k = 0; k < kills; ++k) {
      const std::string what = "kill " + std::to_string(k);
      if (k % 2 == 1) {
        KillOnce(script, anywhere(rng), false, payout, what);
        if (HasFailure()) return;
        continue;
      }
      bool landed = false;
      for (int t = 0; t < kAimTries && !landed; ++t, ++aimed) {
        landed = KillOnce(script, window(rng), true, payout, what + " try " + std::to_string(t));
        if (HasFailure()) return;
      }
      EXPECT_TRUE(landed) << what << ": " << kAimTries
                          << " kills aimed between the level's save and its coins', none landed";
      inWindow += landed;
    }
    struct stat st {};
    EXPECT_NE(::stat((dir / "data/prefs.txt.corrupt").c_str(), &st), 0) << "a torn store";
    std::printf(
        "%d kills anywhere, %d aimed between the level's save and its coins, %d landed there\n",
        kills / 2, aimed, inWindow);
  }

  // One kill and its check; true when it fell between the level's save and its coins'.
  bool KillOnce(const std::string& script, int64_t frame, bool afterLevelSave, int payout,
                const std::string& what) {
    KillAt(script, frame, afterLevelSave);
    CheckLookbook(what);
    const Progress now = Read();
    const bool between = now.level != last_.level && now.coins == last_.coins;
    last_ = CheckStep(last_, now, payout, what);
    return between;
  }

  // Every photo the lookbook names is whole, whenever the kill came: a half-written one is
  // only ever a temporary file.
  void CheckLookbook(const std::string& what) {
    const std::string folder = dir / "data/lookbook";
    for (const std::string& name : test::ListDir(folder)) {
      int64_t sequence = 0;
      int32_t customer = 0;
      if (!Lookbook::ParseName(name, sequence, customer)) continue;
      const std::optional<std::string> bytes = test::ReadFile(folder + "/" + name);
      std::string why;
      EXPECT_TRUE(bytes && Lookbook::LooksWhole(*bytes, why)) << what << ": " << name << " " << why;
    }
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
  Progress last_;
};

TEST_F(KillAtTheLevelEnd, TheNextLevelPathKeepsTheLastCompletedSave) {
  Soak(kNextLevel, -1, Kills(), 11);
}

TEST_F(KillAtTheLevelEnd, ARewardedAdPaysItsThreeHundredOnceOrNotAtAll) {
  Soak(kDoubleCoins, 300, Kills(), 23);
}

}  // namespace
}  // namespace denim
