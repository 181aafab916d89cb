// The audio layer heard through OpenAL's loopback device: what the mix really contains.
#include <gtest/gtest.h>

#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSupport.h"

namespace denim {
namespace {

using testing::Render;
using testing::Rms;
using testing::SettledRms;
using testing::Tone;

// An RMS below this counts as silence. For scale, a Tone at its default amplitude of 0.5 has an
// RMS of about 0.35.
constexpr double kSilence = 1e-4;

// Sound advances here by the frames that Render pulls, while game frames advance by world.Step. A
// test has to drive whichever clock it depends on, and some need both.
class LoopbackAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp leaves out the test body but still runs TearDown, which therefore has to
    // work without an Init from this test.
    if (!Audio::HasLoopback()) GTEST_SKIP() << "OpenAL has no ALC_SOFT_loopback extension";
    ASSERT_TRUE(Audio::Init(AudioMode::Loopback));
    ASSERT_EQ(Audio::BackendName(), "openal-loopback");
    // The listener volume is shared by all sources and is not part of the fixture, so it is put
    // back to 1 on both sides of a test.
    AudioListener::SetVolume(1);
  }
  void TearDown() override {
    AudioListener::SetVolume(1);
    Audio::Shutdown();
  }

  AudioSource* MakeSource(const AudioClipPtr& clip, bool loop = false) {
    auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    return s;
  }

  World world;
};

TEST_F(LoopbackAudio, PlayedClipIsAudibleUntilItsEnd) {
  // Each clip lasts 0.3 s: 14400 mono frames at 48000, or 28800 values in two channels. The last
  // two hold a constant level, which still gives an RMS well above 0.1.
  const AudioClipPtr clips[] = {
      Tone("float", 440, 0.3),
      AudioClip::FromInt16("int16", 1, 48000, std::vector<int16_t>(14400, 12000)),
      AudioClip::FromFloat("stereo", 2, 48000, std::vector<float>(28800, 0.3f)),
  };
  for (const auto& clip : clips) {
    SCOPED_TRACE(clip->name);
    AudioSource* s = MakeSource(clip);
    EXPECT_LT(Rms(Render(0.05)), kSilence);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(Rms(Render(0.1)), 0.1);
    // Together with the 0.1 s above this makes 0.4 s, past the end of the clip. The next pass then
    // starts from silence, so its sound cannot come from an earlier clip.
    Render(0.3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_LT(Rms(Render(0.05)), kSilence);
  }
}

TEST_F(LoopbackAudio, ListenerVolumeZeroSilencesEverything) {
  AudioSource* s = MakeSource(Tone("tone", 440, 0.5), true);
  s->Play();
  s->PlayOneShot(Tone("other", 660, 2));
  const double loud = SettledRms();
  ASSERT_GT(loud, 0.1);

  AudioListener::SetVolume(0);
  EXPECT_EQ(AudioListener::Volume(), 0);
  EXPECT_LT(SettledRms(), kSilence);
  EXPECT_TRUE(s->isPlaying());  // silent, not stopped

  AudioListener::SetVolume(1);
  // The 2 s one-shot is still sounding after about 0.2 s of rendering, so the same two tones are
  // compared before and after.
  EXPECT_NEAR(SettledRms(), loud, loud * 0.1);
}

TEST_F(LoopbackAudio, PausedSourceMakesNoSoundAndResumes) {
  // The clip loops, so silence after Pause or Stop cannot be the clip reaching its end.
  AudioSource* s = MakeSource(Tone("tone", 440, 0.5), true);
  s->Play();
  ASSERT_GT(SettledRms(), 0.1);

  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(SettledRms(), kSilence);

  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(SettledRms(), 0.1);

  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(SettledRms(), kSilence);
}

TEST_F(LoopbackAudio, PitchScalesHowLongAClipPlays) {
  const AudioClipPtr clip = Tone("tone", 300, 0.5);
  const struct {
    float pitch;
    double seconds;
  } cases[] = {{1, 0.5}, {2, 0.25}, {0.5, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = MakeSource(clip);
    s->pitch = c.pitch;
    s->Play();
    // Count the rendered frames that carry sound, in 5 ms blocks.
    int audibleBlocks = 0;
    // 300 blocks cover 1.5 s, longer than the slowest case. Even at pitch 0.5 a block holds three
    // quarters of a 150 Hz cycle, so a zero crossing cannot make a sounding block look silent. The
    // tolerance below is a little over two blocks.
    for (int block = 0; block < 300; ++block) {
      if (Rms(Render(0.005)) > 0.01) ++audibleBlocks;
    }
    EXPECT_NEAR(audibleBlocks * 0.005, c.seconds, 0.012);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(LoopbackAudio, LowMusicOutputIsDullerThanNormal) {
  // Each measurement stops its looping source and renders a little more before returning, so the
  // tail of one does not leak into the next.
  auto measure = [&](double freq, AudioOutput output) {
    AudioSource* s = MakeSource(Tone("tone", freq, 0.5), true);
    s->outputAudioMixerGroup = output;
    s->Play();
    const double rms = SettledRms();
    s->Stop();
    Render(0.02);
    return rms;
  };
  const double highNormal = measure(8000, AudioOutput::MusicNormal);
  const double highLow = measure(8000, AudioOutput::MusicLow);
  const double bassNormal = measure(150, AudioOutput::MusicNormal);
  const double bassLow = measure(150, AudioOutput::MusicLow);
  ASSERT_GT(highNormal, 0.1);
  // With the filter the 8 kHz tone must drop far more than the 150 Hz one. Without it the low
  // output only has to be quieter.
  if (Audio::HasLowPassFilter()) {
    EXPECT_LT(highLow, 0.3 * highNormal);
    EXPECT_GT(bassLow, 0.7 * bassNormal);  // the filter dulls, it does not just turn down
  } else {
    EXPECT_LT(highLow, 0.75 * highNormal);
  }
  // Effects and normal music sound the same.
  EXPECT_NEAR(measure(8000, AudioOutput::Effects), highNormal, highNormal * 0.05);
}

TEST_F(LoopbackAudio, FieldChangesReachTheSoundAtTheEndOfTheFrame) {
  AudioSource* s = MakeSource(Tone("tone", 440, 0.5), true);
  s->Play();
  const double full = SettledRms();

  s->volume = 0.5f;
  // The new field value is only expected in the mix after a step, so each change below is followed
  // by one before measuring.
  world.Step(1.0 / 60);
  EXPECT_NEAR(SettledRms(), full * 0.5, full * 0.05);

  s->mute = true;
  world.Step(1.0 / 60);
  EXPECT_LT(SettledRms(), kSilence);
  EXPECT_TRUE(s->isPlaying());

  s->mute = false;
  s->outputAudioMixerGroup = AudioOutput::MusicLow;  // 440 Hz passes the low output
  world.Step(1.0 / 60);
  // The volume is still 0.5, so this bound leaves room for the low output to take off some more.
  EXPECT_GT(SettledRms(), full * 0.3);
}

TEST_F(LoopbackAudio, OneShotsLayerOverPlayAndStopEndsThemAll) {
  AudioSource* s = MakeSource(Tone("bed", 220, 0.5), true);
  s->Play();
  const double bed = SettledRms();
  s->PlayOneShot(Tone("chime", 880, 0.4));
  s->PlayOneShot(Tone("chime2", 1320, 0.4), 0.5f);
  // Tones of different frequency add in power. Relative to the bed the levels are 1, 1 and 0.5,
  // and the root of 1 + 1 + 0.25 is 1.5, so 1.3 fails if the full-volume one-shot is missing.
  EXPECT_GT(Rms(Render(0.05)), bed * 1.3);

  s->Play();  // restarting the clip leaves the one-shots sounding
  EXPECT_GT(Rms(Render(0.05)), bed * 1.3);

  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(SettledRms(), kSilence);
}

TEST_F(LoopbackAudio, ManyOneShotsInARowNeverRunOutOfVoices) {
  // One-shots bring their own clip, so the source needs none.
  AudioSource* s = MakeSource(nullptr);
  const AudioClipPtr blip = Tone("blip", 880, 0.02);
  // Far more one-shots than the backend has voices: finished ones must give theirs back.
  for (int i = 0; i < 400; ++i) {
    s->PlayOneShot(blip);
    // 30 ms outlasts the 20 ms blip, so each one-shot has finished before the next begins and
    // voices run out only if they are not handed back.
    Render(0.03);
    world.Step(1.0 / 60);
  }
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(blip);
  EXPECT_GT(Rms(Render(0.015)), 0.1);
}

TEST_F(LoopbackAudio, DeactivatedOrDestroyedSourceFallsSilent) {
  AudioSource* a = MakeSource(Tone("a", 440, 0.5), true);
  a->Play();
  ASSERT_GT(SettledRms(), 0.1);
  a->gameObject()->SetActive(false);
  // Deactivation has to silence the source without a step in between, whereas the destroyed one
  // below is checked after a step.
  EXPECT_LT(SettledRms(), kSilence);

  a->gameObject()->SetActive(true);  // coming back does not replay on its own
  EXPECT_LT(SettledRms(), kSilence);

  AudioSource* b = MakeSource(Tone("b", 440, 0.5), true);
  b->Play();
  ASSERT_GT(SettledRms(), 0.1);
  Destroy(b->gameObject());
  world.Step(1.0 / 60);
  EXPECT_LT(SettledRms(), kSilence);
}

TEST_F(LoopbackAudio, PlayOnAwakePlaysWhenEnabled) {
  SceneObject* o = world.CreateObject("Music");
  // The object is inactive while the clip and flags are set, so SetActive(true) is what starts the
  // sound, with no Play call and no step.
  o->SetActive(false);
  auto* s = o->AddComponent<AudioSource>();
  s->clip = Tone("music", 440, 0.5);
  s->loop = true;
  s->playOnAwake = true;
  EXPECT_FALSE(s->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(SettledRms(), 0.1);
}

TEST_F(LoopbackAudio, ReplacingTheBackendSilencesOldVoicesSafely) {
  AudioSource* s = MakeSource(Tone("tone", 440, 0.5), true);
  s->Play();
  s->PlayOneShot(Tone("one", 660, 1));
  // A second Init without Shutdown replaces the backend while two voices are sounding. The source
  // must report them as ended and then be able to play on the new backend.
  ASSERT_TRUE(Audio::Init(AudioMode::Loopback));
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(SettledRms(), kSilence);
  s->Play();
  EXPECT_GT(SettledRms(), 0.1);
}

}  // namespace
}  // namespace denim
