// The three switches of the settings row across a SIGKILL and two relaunches of the real
// binary: what the player sees (each toggle's colour and knob side, read from shots) and what
// the game obeys (named sounds, vibrations, music), read from the traces.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Trace.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"
#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"
#include "support/TraceReader.h"

namespace denim {
namespace {

using test::TempDir;
using testing::ReadTrace;

// The run's screen; the overlay's scale is 0.5 there.
constexpr int kW = 540;
constexpr int kH = 960;
const std::set<std::string> kNamedSounds = {"pop", "win", "coin", "photo", "button"};
const char* const kToggles[] = {"SfxButton", "MusicButton", "VibrateButton"};

std::string Folders(const TempDir& d) {
  return " --data-dir " + d / "data" + " --cache-dir " + d / "cache" + " --pictures-dir " +
         d / "pictures";
}

std::vector<Json> Play(const TempDir& d, const std::string& tag, const std::string& script) {
  test::WriteFile(d / (tag + ".txt"), script);
  const std::string trace = d / (tag + ".jsonl");
  auto r = testing::RunDenim("--headless --seed 5 --size " + std::to_string(kW) + "x" +
                             std::to_string(kH) + " --script " + d / (tag + ".txt") + " --trace " +
                             trace + Folders(d));
  EXPECT_EQ(r.status, 0) << r.output;
  return ReadTrace(trace);
}

// Sets all three switches off, then dies by SIGKILL once the last one is saved.
void SwitchOffAndKill(const TempDir& d) {
  std::string script = "0.5 press SettingsButton\n";
  // The row's controls take presses a moment after it opens.
  const char* wait = "+0.4 press ";
  for (const char* t : kToggles) {
    script += std::string(wait) + t + "\n";
    wait = "+0.2 press ";
  }
  script += "+3000 quit\n";
  test::WriteFile(d / "kill.txt", script);
  const pid_t pid = testing::SpawnDenim(
      {"--headless", "--size", "270x480", "--script", d / "kill.txt", "--trace", d / "kill.jsonl",
       "--data-dir", d / "data", "--cache-dir", d / "cache", "--pictures-dir", d / "pictures"},
      d / "kill.out");
  testing::TraceFollower trace(d / "kill.jsonl");
  bool vibrateWritten = false;
  auto lastSwitchSaved = [&](const Json& e) {
    if (e["ev"] != "store") return false;
    if (e.value("key", "") == "vibrateSId") vibrateWritten = true;
    return vibrateWritten && e.value("save", false);
  };
  const bool saved = !testing::FollowUntil(trace, pid, lastSwitchSaved).is_null();
  ::kill(pid, SIGKILL);
  const auto end = testing::WaitChild(pid);
  ASSERT_TRUE(saved) << test::ReadFile(d / "kill.out").value_or("");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->signal, SIGKILL);
}

// The toggles as a shot shows them: "on" (green, knob right), "off" (grey, knob left), or
// what was seen. Spots a little above the knob's centre, clear of its mark.
std::string ShownToggles(const std::string& shot) {
  std::shared_ptr<Texture> t = DecodePng(test::ReadFile(shot).value_or(""));
  if (!t || t->width() != kW || t->height() != kH) return "no shot";
  auto at = [&](float x, float yFromTop) {
    return t->GetPixel(static_cast<int>(x * 0.5f), kH - 1 - static_cast<int>(yFromTop * 0.5f));
  };
  auto kind = [](Color c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (lo > 0.92f) return 'w';                                 // the knob
    if (c.g > c.r + 0.15f && c.g > c.b + 0.08f) return 'g';     // the green track
    if (hi - lo < 0.12f && hi < 0.9f && lo > 0.6f) return 'y';  // the grey track
    return '?';
  };
  std::string out;
  for (int row = 0; row < 3; ++row) {
    const float y = 336 + 80 + 130.0f * static_cast<float>(row) - 18;
    const std::string seen = {kind(at(290, y)), kind(at(360, y))};
    out += seen == "gw" ? "on" : seen == "wy" ? "off" : "?" + seen;
    out += row < 2 ? " " : "";
  }
  return out;
}

struct Heard {
  std::vector<std::string> namedSounds;
  std::vector<int> vibrations;
  std::vector<bool> music;
  std::vector<int> musicSoundFrames;
};

// What the player heard and felt in [from, to) of the trace.
Heard Between(const std::vector<Json>& trace, size_t from, size_t to) {
  Heard h;
  for (size_t i = from; i < to && i < trace.size(); ++i) {
    const Json& e = trace[i];
    if (e["ev"] == "sound" && kNamedSounds.count(e["name"])) h.namedSounds.push_back(e["name"]);
    if (e["ev"] == "sound" && e["name"] == "Music") h.musicSoundFrames.push_back(e["f"]);
    if (e["ev"] == "vibrate") h.vibrations.push_back(e["ms"]);
    if (e["ev"] == "music") h.music.push_back(e["on"]);
  }
  return h;
}

size_t FirstControl(const std::vector<Json>& trace, const std::string& name) {
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i]["ev"] == "control" && trace[i]["name"] == name) return i;
  }
  return trace.size();
}

TEST(SettingsPersist, SwitchesSurviveAKillAndRelaunchesShownAndInForce) {
  TempDir d;
  SwitchOffAndKill(d);

  // Relaunched: all three show off and hold, through a level and a reload; then all go on.
  std::string script = "0.5 press SettingsButton\n+0.6 shot " + d / "off.png" +
                       "\n"
                       "+0.1 press SettingsButton\n+0.2 press StartButton\n+0.8 press JeansColor2\n"
                       "+0.5 press NextButton\n+0.3 press SettingsButton\n+0.4 press ReloadButton\n"
                       "+0.6 press StartButton\n+0.8 press JeansColor1\n+0.3 press NextButton\n"
                       "+0.3 press SettingsButton\n+0.6 shot " +
                       d / "reloaded.png" + "\n";
  for (const char* t : kToggles) script += std::string("+0.1 press ") + t + "\n";
  script += "+0.7 shot " + d / "on.png" + "\n+0.1 quit\n";
  const std::vector<Json> second = Play(d, "second", script);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(ShownToggles(d / "off.png"), "off off off");
  EXPECT_EQ(ShownToggles(d / "reloaded.png"), "off off off");
  EXPECT_EQ(ShownToggles(d / "on.png"), "on on on");

  int scenes = 0, stages = 0;
  for (const Json& e : second) {
    scenes += e["ev"] == "scene";
    stages += e["ev"] == "stage" && e["value"] == 1;
  }
  EXPECT_EQ(scenes, 2);
  EXPECT_EQ(stages, 2) << "both levels went on to the stickers";

  const size_t firstFlip = FirstControl(second, "SfxButton");
  ASSERT_LT(firstFlip, second.size());
  const Heard off = Between(second, 0, firstFlip);
  EXPECT_TRUE(off.namedSounds.empty()) << off.namedSounds[0];
  EXPECT_TRUE(off.vibrations.empty()) << off.vibrations[0];
  // The stored switch stops the music in the scene's build, before it ever sounds, and it
  // stays stopped through the reload.
  EXPECT_EQ(off.music, (std::vector<bool>{false, false}));
  EXPECT_TRUE(off.musicSoundFrames.empty())
      << "the music sounded at frame " << off.musicSoundFrames[0];
  for (const Json& e : second) {
    if (e["ev"] != "music") continue;
    EXPECT_EQ(e["f"], 0) << "the stored switch is in force before the first frame";
    break;
  }

  // Each goes on: the tick comes back after effects, the music plays, one 20 ms buzz.
  const Heard on = Between(second, firstFlip, second.size());
  EXPECT_EQ(on.namedSounds, (std::vector<std::string>{"button", "button", "button"}));
  EXPECT_EQ(on.music, (std::vector<bool>{true}));
  EXPECT_EQ(on.vibrations, (std::vector<int>{20}));

  // Relaunched again: on, shown and heard: the level's first buzz and the start's pop.
  const std::vector<Json> third =
      Play(d, "third",
           "0.5 press SettingsButton\n+0.6 shot " + d / "third.png" +
               "\n+0.1 press SettingsButton\n+0.2 press StartButton\n+0.5 quit\n");
  EXPECT_EQ(ShownToggles(d / "third.png"), "on on on");
  const Heard back = Between(third, 0, third.size());
  ASSERT_FALSE(back.vibrations.empty());
  EXPECT_EQ(back.vibrations[0], 100);
  EXPECT_NE(std::find(back.namedSounds.begin(), back.namedSounds.end(), "pop"),
            back.namedSounds.end());
  EXPECT_TRUE(back.music.empty()) << "the music plays from the start, untouched";
}

}  // namespace
}  // namespace denim
