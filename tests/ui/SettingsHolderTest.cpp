/*
 * Tests the settings row from the stored value to what the player sees and hears. Each toggle is
 * described once in a table, and one check compares its picture, its flag and the switch the game
 * obeys. Most tests load the game scene, press controls through the live overlay and let frames
 * pass until the knob has slid. They then read the store, the trace and the managers. Values a
 * load should pick up are stored before LoadGame.
 */
#include "ui/SettingsHolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "audio/AudioManagerMain.h"
#include "content/SettingsArt.h"
#include "game/GameManager.h"
#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/ui/Image.h"
#include "support/GameUiFixture.h"
#include "support/PngDump.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameUiFixture;

// One toggle row as the player sees it and as the game obeys it.
struct Row {
  const char* button;
  const char* key;
  // Pointers to members let one loop run the same checks on the fields of each toggle.
  Ref<Image> SettingsHolder::*background;
  Ref<Image> SettingsHolder::*knob;
  bool SettingsHolder::*off;
};
// Tests also pick rows by index, so the order matters: effects, music, vibration.
const Row kRows[] = {
    {"SfxButton", "volumeSId", &SettingsHolder::volumeImage, &SettingsHolder::volumeStateImage,
     &SettingsHolder::isVolumeOff},
    {"MusicButton", "musicSId", &SettingsHolder::musicImage, &SettingsHolder::musicStateImage,
     &SettingsHolder::ismusicOff},
    {"VibrateButton", "vibrateSId", &SettingsHolder::vibrateImage,
     &SettingsHolder::vibrateStateImage, &SettingsHolder::isVibrateOff},
};

class Settings : public GameUiFixture {
 protected:
  // Looked up on each call and not kept, because a reload replaces the scene's objects.
  SettingsHolder& Panel() {
    auto* s = world.FindComponent<SettingsHolder>(true);
    EXPECT_NE(s, nullptr);
    return *s;
  }
  AudioManagerMain& Audio() { return *AudioManagerMain::instance; }
  Vec2 KnobAt(const Row& r) {
    return (Panel().*r.knob)->GetComponent<RectTransform>()->anchoredPosition;
  }
  // "on" or "off" when look, flag and switch agree; otherwise what disagrees.
  std::string State(const Row& r) {
    // The flag is the reference, and each part that differs from it is named: a flag that says off
    // with the knob still at kKnobOn gives "mixed: knob place". The place is compared exactly, so
    // let the slide finish before calling this.
    SettingsHolder& p = Panel();
    const bool off = p.*r.off;
    std::string why;
    if ((p.*r.background)->sprite != (off ? SettingsArt::ToggleOff() : SettingsArt::ToggleOn()))
      why += " background";
    if ((p.*r.knob)->sprite != (off ? SettingsArt::KnobOff() : SettingsArt::KnobOn()))
      why += " knob sprite";
    const Vec2 at = off ? SettingsHolder::kKnobOff : SettingsHolder::kKnobOn;
    if (KnobAt(r) != at) why += " knob place";
    if (SwitchOff(r) != off) why += " switch";
    if (!why.empty()) return "mixed:" + why;
    return off ? "off" : "on";
  }
  // Asks the audio manager and the vibration service, not the panel, so a toggle that only changes
  // its look is caught. A key other than the two audio ones is taken as vibration.
  bool SwitchOff(const Row& r) {
    const std::string key = r.key;
    if (key == "volumeSId") return Audio().sfxDisabled;
    if (key == "musicSId") return !Audio().musicSource->isPlaying();
    return !Vibration::IsEnabled();
  }
  std::vector<Json> StoreWrites(const std::string& key) {
    std::vector<Json> out;
    for (const Json& e : Trace::Events("store")) {
      // The default keeps store events without a key, such as saves, from throwing; they just do
      // not match.
      if (e.value("key", "") == key) out.push_back(e);
    }
    return out;
  }
  void OpenRow() {
    // The gear toggles the row, so pressing it while the row is open would close it.
    if (!Panel().isOpen) Press("SettingsButton");
  }
};

TEST_F(Settings, AFirstLaunchShowsAndRunsEverythingOnAndWritesNothing) {
  LoadGame();
  for (const Row& r : kRows) {
    EXPECT_EQ(State(r), "on") << r.key;
    EXPECT_FALSE(Prefs::HasKey(r.key));
    EXPECT_TRUE(StoreWrites(r.key).empty());
  }
  EXPECT_FALSE(Panel().isOpen);
  EXPECT_FALSE(Panel().buttonsHolder->activeSelf());
}

TEST_F(Settings, OnlyAStoredOneIsOff) {
  // The neighbours of 1, a negative and both extremes show that the test is for exactly 1, not for
  // nonzero or positive.
  const int32_t values[] = {1, 0, 2, -1, INT32_MIN, INT32_MAX};
  for (int32_t v : values) {
    SCOPED_TRACE(v);
    // The vibration switch outlives a scene load, so the value before must not leak into this
    // pass.
    Vibration::Reset();
    for (const Row& r : kRows) Prefs::SetInt(r.key, v);
    LoadGame();
    for (const Row& r : kRows) EXPECT_EQ(State(r), v == 1 ? "off" : "on") << r.key;
    // Reading the store writes nothing back.
    for (const Row& r : kRows) EXPECT_EQ(Prefs::GetInt(r.key), v);
    // Does for effects and music what the reset above does for vibration, before the next value is
    // loaded.
    AudioManagerMain::instance->EnableSFX();
    AudioManagerMain::instance->PlayMainMusic();
  }
}

TEST_F(Settings, AStoredTwoShowsOnAndTheFirstPressStoresOne) {
  Prefs::SetInt("musicSId", 2);
  LoadGame();
  const Row& music = kRows[1];
  EXPECT_EQ(State(music), "on");
  OpenRow();
  Press("MusicButton");
  // Longer than the half-second slide, since State needs the knob at its exact end place.
  Seconds(0.6);
  EXPECT_EQ(State(music), "off");
  const std::vector<Json> writes = StoreWrites("musicSId");
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back()["value"], 1);
  // The last store event is a save, so the new value was written out and not just set in memory.
  EXPECT_EQ(Trace::Events("store").back()["save"], true);
}

TEST_F(Settings, EachToggleFlipsLookSwitchAndStoreBothWays) {
  LoadGame();
  OpenRow();
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.key);
    const size_t buzzes = Vibrations().size();
    Press(r.button);
    // The knob slides over half a second, easing out: three quarters of the way at half time.
    EXPECT_EQ((Panel().*r.background)->sprite, SettingsArt::ToggleOff());
    // Press has already run two frames, so with these 15 the slide is at about 0.28 s. The bounds
    // are wide and show only that the knob is between its ends.
    Seconds(0.25);
    EXPECT_LT(KnobAt(r).x, -10);
    EXPECT_GT(KnobAt(r).x, -34);
    Seconds(0.3);
    EXPECT_EQ(State(r), "off");
    EXPECT_EQ(StoreWrites(r.key).back()["value"], 1);
    // The default of -9 is never stored here, so a missing key cannot pass for a 1.
    EXPECT_EQ(Prefs::GetInt(r.key, -9), 1);
    EXPECT_FALSE(Prefs::IsDirty());
    EXPECT_EQ(Vibrations().size(), buzzes) << "switching off is silent";

    Press(r.button);
    // 30 frames plus the two in Press make about 0.53 s, just past the slide.
    Seconds(0.5);
    EXPECT_EQ(State(r), "on");
    EXPECT_EQ(StoreWrites(r.key).back()["value"], 0);
    EXPECT_FALSE(Prefs::IsDirty());
  }
  // Only switching vibration on buzzes: once, for 20 ms.
  EXPECT_EQ(Vibrations(), (std::vector<int>{100, 20}));
  std::vector<bool> music;
  for (const Json& e : Trace::Events("music")) music.push_back(e["on"]);
  EXPECT_EQ(music, (std::vector<bool>{false, true}));
}

TEST_F(Settings, EffectsOffLeavesASoundPlayingAndSilencesTheNextOnes) {
  LoadGame();
  Audio().Play("win");
  AudioSource* win = Audio().soundClips[1].audioSource.Get();
  // Guards the index used above: if the clip table is reordered, the test stops here instead of
  // watching another sound.
  ASSERT_EQ(Audio().soundClips[1].clipName, "win");
  Panel().OnSFXSoundButtonPressed();
  EXPECT_TRUE(win->isPlaying());
  // Counted after the switch is off, so the pop and the ticks of the presses below would each show
  // as an increase.
  const size_t sounds = Count("sound");
  Audio().Play("pop");
  OpenRow();  // the press tick is a named sound too
  Press("MusicButton");
  EXPECT_EQ(Count("sound"), sounds);
}

TEST_F(Settings, TheGearOpensAndClosesTheRowAndCloseLeavesAClosedRowAlone) {
  LoadGame();
  SceneObject* row = Panel().buttonsHolder.Get();
  Press("SettingsButton");
  EXPECT_TRUE(Panel().isOpen);
  EXPECT_TRUE(row->activeInHierarchy());
  Press("SettingsButton");
  EXPECT_FALSE(Panel().isOpen);
  EXPECT_FALSE(row->activeInHierarchy());
  // Closing is not a toggle: on a closed row it must not open it.
  Panel().CloseSettings();
  EXPECT_FALSE(Panel().isOpen);
  EXPECT_FALSE(row->activeSelf());
  Press("SettingsButton");
  Panel().CloseSettings();
  // Read with no frame in between, so CloseSettings has to hide the row at once.
  EXPECT_FALSE(row->activeSelf());
  // Starting the level puts an open row away.
  Press("SettingsButton");
  Press("StartButton");
  EXPECT_FALSE(Panel().isOpen);
}

TEST_F(Settings, ReloadKeepsLevelAndCoinsDrawsAnewAndAppliesTheSwitchesAgain) {
  Prefs::SetInt("coinSaveId", 250);
  Prefs::SetInt("levelSaveId", 6);
  LoadGame();
  OpenRow();
  Press("VibrateButton");
  Press("MusicButton");
  // Taken just before the press, so the difference is the reload alone.
  const size_t loads = Count("scene");
  Press("ReloadButton");  // the load comes at the end of the press's frame: no fade
  EXPECT_EQ(Count("scene"), loads + 1);
  EXPECT_EQ(GameManager::instance->currentLevel, 6);
  EXPECT_EQ(GameManager::instance->currentCoinAmount, 250);
  // Fetched after the reload, because the earlier panel belonged to the old scene.
  SettingsHolder& p = Panel();
  EXPECT_FALSE(p.isOpen);
  EXPECT_EQ(State(kRows[0]), "on");
  // Within two frames of the press the knob is already at its exact off place, so a loaded state
  // is shown without the slide.
  EXPECT_EQ(State(kRows[1]), "off");
  EXPECT_EQ(State(kRows[2]), "off");
  // The new level's first buzz (the progress tracker's) obeys the switch.
  EXPECT_EQ(Vibrations(), (std::vector<int>{100}));
}

TEST_F(Settings, TheLevelSelectionHolderOpensMufflesTheMusicAndCloses) {
  LoadGame();
  SceneObject* holder = UIManager::instance->levelSelectionHolder.Get();
  OpenRow();
  Press("LevelSelectionButton");
  EXPECT_TRUE(holder->activeInHierarchy());
  // Opening the level selection also puts the settings row away.
  EXPECT_FALSE(Panel().isOpen);
  EXPECT_EQ(Audio().musicSource->outputAudioMixerGroup, AudioOutput::MusicLow);
  Press("LevelSelectionCloseButton");
  EXPECT_FALSE(holder->activeInHierarchy());
  EXPECT_EQ(Audio().musicSource->outputAudioMixerGroup, AudioOutput::MusicNormal);
}

// The real mix: while the music switch is off nothing of the music is heard, whichever output
// it is routed to; on again, it is heard on both.
TEST_F(Settings, MusicOffIsSilentOnTheNormalAndLowOutputs) {
  if (!Audio::HasLoopback()) GTEST_SKIP() << "OpenAL has no ALC_SOFT_loopback extension";
  ASSERT_TRUE(Audio::Init(AudioMode::Loopback));
  // Shuts the audio down however the test body is left. It is declared after Init has succeeded,
  // so there is something to shut down.
  struct Silent {
    ~Silent() { Audio::Shutdown(); }
  } shutdown;
  LoadGame();
  using testing::SettledRms;
  // Proves the music can be heard at all; without it the silence below would mean nothing. The two
  // limits lie a factor of ten apart.
  EXPECT_GT(SettledRms(), 1e-3);
  Panel().OnMusicButtonPressed();
  Frames(1);
  // Goes back to normal at the end, to catch a change of output that turns the music on again.
  for (bool low : {false, true, false}) {
    low ? Audio().SetLowMixer() : Audio().SetnormalMixer();
    Frames(1);
    EXPECT_LT(SettledRms(), 1e-4) << (low ? "low" : "normal");
  }
  Panel().OnMusicButtonPressed();
  for (bool low : {false, true}) {
    low ? Audio().SetLowMixer() : Audio().SetnormalMixer();
    Frames(1);
    EXPECT_GT(SettledRms(), 1e-3) << (low ? "low" : "normal");
  }
}

// A store whose value is not a number at all: it is set aside with one error line, every
// switch reads as on, and the level plays.
TEST_F(Settings, AStoreWithAValueOfTheWrongKindIsOneErrorLine) {
  const std::string body = "denim-prefs 1\nmusicSId=off\nvolumeSId=1\n";
  // Crc32 leaves the last inversion to its caller. With a matching checksum and the right count of
  // two entries, the value "off" is the one thing wrong with the store.
  const uint32_t crc =
      test::Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()) ^ 0xFFFFFFFFu;
  char end[32];
  std::snprintf(end, sizeof end, "end 2 %x\n", crc);
  std::ofstream(dir / "data/prefs.txt") << body << end;
  // SetUp opened the store before this file was written, so it has to be opened again.
  Prefs::Open(dir / "data/prefs.txt");
  LoadGame();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("settings store"), std::string::npos) << Errors()[0];
  // volumeSId=1 would read as off by itself; seeing it on shows that the whole store was set
  // aside, not just the bad entry.
  for (const Row& r : kRows) EXPECT_EQ(State(r), "on") << r.key;
  Press("StartButton");
  Seconds(1);
  Press("JeansColor0");
  Press("NextButton");
  EXPECT_EQ(Trace::Events("stage").back()["value"], 1);
  // Still one: playing on does not report the store again.
  EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace denim
