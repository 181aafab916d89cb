// The settings' sound switches in the whole game: effects off silences every effect sound, the
// ones other components play on their own sources included (the spray, the catwalk beat, the
// shutter), and leaves the music alone; a stored music off starts no music at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/AudioManagerMain.h"
#include "game/ColoringShape_Manager.h"
#include "game/LevelManager.h"
#include "game/StageHolder.h"
#include "platform/Prefs.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSupport.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

class Switches : public test::GameFixture {
 protected:
  AudioManagerMain& Audio() { return *AudioManagerMain::instance; }
  struct Effect {
    const char* name;  // as the trace names its source
    std::function<AudioSource*()> source;
  };
  static std::vector<Effect> Effects() {
    LevelManager* level = LevelManager::instance.Get();
    return {{"PaintSpray", [level] { return level->coloringShape->paintAudio.Get(); }},
            {"CatwalkSound", [level] { return level->catWalkSound.Get(); }},
            {"CameraShutter", [level] { return level->stageHolder->cameraShutterSound.Get(); }}};
  }
  // The sound events of `name` since event `from`.
  std::vector<Json> SoundsOf(const std::string& name, size_t from) {
    std::vector<Json> out;
    const std::vector<Json> all = Trace::Events("sound");
    for (size_t i = from; i < all.size(); ++i) {
      if (all[i]["name"] == name) out.push_back(all[i]);
    }
    return out;
  }
  void PlayEach() {
    for (const Effect& e : Effects()) {
      AudioSource* s = e.source();
      s->gameObject()->SetActive(true);
      for (Transform* t = s->transform(); t; t = t->Parent()) t->gameObject()->SetActive(true);
      s->Play();
    }
  }
};

TEST_F(Switches, EffectsOffPlaysEveryEffectUnheardAndOnAgainHeard) {
  Prefs::SetInt("volumeSId", 1);
  LoadGame();
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "effects on" : "effects off");
    if (on) Audio().EnableSFX();
    const size_t from = Trace::Events("sound").size();
    PlayEach();
    for (const Effect& e : Effects()) {
      const std::vector<Json> heard = SoundsOf(e.name, from);
      ASSERT_EQ(heard.size(), 1u) << e.name;
      EXPECT_EQ(heard[0].value("muted", false), !on) << e.name;
      // It keeps its time either way: what follows the shutter still sees it sound.
      EXPECT_TRUE(e.source()->isPlaying()) << e.name;
    }
  }
  EXPECT_FALSE(Audio::IsOutputMuted(AudioOutput::MusicNormal));
}

// The real mix, through the loopback device: with music and effects off the three effects are
// silent; effects on again, the one still sounding is heard at once.
TEST_F(Switches, EffectsAndMusicOffAreSilentInTheMix) {
  if (!Audio::HasLoopback()) GTEST_SKIP() << "OpenAL has no ALC_SOFT_loopback extension";
  ASSERT_TRUE(Audio::Init(AudioMode::Loopback));
  struct Silent {
    ~Silent() { Audio::Shutdown(); }
  } shutdown;
  Prefs::SetInt("volumeSId", 1);
  Prefs::SetInt("musicSId", 1);
  LoadGame();
  for (const Effect& e : Effects()) e.source()->loop = true;
  PlayEach();
  Frames(1);
  EXPECT_LT(testing::SettledRms(), 1e-4);
  Audio().EnableSFX();
  Frames(1);
  EXPECT_GT(testing::SettledRms(), 1e-3);
}

// A launch with the music switch stored as `stored`: the music's plays over its first half second.
class MusicAtLaunch : public Switches {
 protected:
  std::vector<Json> Launch(int stored) {
    Prefs::SetInt("musicSId", stored);
    LoadGame();
    Seconds(0.5);
    return SoundsOf("Music", 0);
  }
};

TEST_F(MusicAtLaunch, AStoredOffStartsNoMusicNotEvenForTheFirstFrame) {
  const std::vector<Json> plays = Launch(1);
  EXPECT_TRUE(plays.empty()) << "the music sounded at frame " << plays[0]["f"];
  EXPECT_FALSE(Audio().musicSource->isPlaying());
  Audio().PlayMainMusic();  // the switch on again
  EXPECT_TRUE(Audio().musicSource->isPlaying());
}

TEST_F(MusicAtLaunch, AStoredOnStartsItWithTheFirstFrameOnce) {
  const std::vector<Json> plays = Launch(0);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_LE(plays[0]["f"].get<int>(), 1);
  EXPECT_TRUE(Audio().musicSource->isPlaying());
}

}  // namespace
}  // namespace denim
