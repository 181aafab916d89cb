// AudioSource on the silent backend: the trace, timing on the game clock, the lifecycle, and
// the fallback when there is no device.
#include <gtest/gtest.h>

#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestSupport.h"

namespace denim {
namespace {

using testing::Tone;

// The fixture is built anew for each test. Its world is a member, so it is destroyed after
// TearDown: the sources outlive Audio::Shutdown and have to cope with the backend being gone
// first.
class SilentAudio : public ::testing::Test {
 protected:
  // Capture starts after Init, so the events that tests count begin with their own calls. A failed
  // ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(Audio::Init(AudioMode::None));
    Trace::CaptureToMemory();
  }
  void TearDown() override {
    Trace::Close();
    Audio::Shutdown();
  }

  AudioSource* MakeSource(const std::string& objectName, const AudioClipPtr& clip) {
    auto* s = world.CreateObject(objectName)->AddComponent<AudioSource>();
    s->clip = clip;
    return s;
  }
  // Adding 0.5 rounds to the nearest whole frame. 0.6 - 0.4 comes out just under 0.2 in binary,
  // and times 60 it would truncate to 11 steps instead of 12.
  void RunSeconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) world.Step(1.0 / 60);
  }

  World world;
};

TEST_F(SilentAudio, PlaysAreTracedWithSourceAndClipNames) {
  AudioSource* s = MakeSource("Speaker", Tone("pop", 440, 0.1));
  s->Play();
  // Renaming between the two plays shows that the name is read when each sound is traced: the
  // first event keeps the object's name, the second carries the new one.
  s->name = "effects";
  s->PlayOneShot(Tone("coin", 440, 0.1));
  s->clip = nullptr;
  s->Play();  // nothing to play: nothing heard, nothing traced

  const auto events = Trace::Events("sound");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "Speaker");
  EXPECT_EQ(events[0]["clip"], "pop");
  EXPECT_EQ(events[1]["name"], "effects");
  EXPECT_EQ(events[1]["clip"], "coin");
}

TEST_F(SilentAudio, PlayingEndsWhenTheClipWouldHaveOnTheGameClock) {
  const struct {
    float pitch;
    bool loop;
    // A negative stoppedBy marks a case that must not end. The 0.5 s clip lasts 0.25 s at pitch 2,
    // which lies between 0.2 and 0.3, while the looping case runs through six passes.
    double stillPlayingAt, stoppedBy;
  } cases[] = {{1, false, 0.4, 0.6}, {2, false, 0.2, 0.3}, {1, true, 3.0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + (c.loop ? " loop" : ""));
    AudioSource* s = MakeSource("Speaker", Tone("tone", 440, 0.5));
    s->pitch = c.pitch;
    s->loop = c.loop;
    s->Play();
    RunSeconds(c.stillPlayingAt);
    EXPECT_TRUE(s->isPlaying());
    if (c.stoppedBy < 0) continue;
    RunSeconds(c.stoppedBy - c.stillPlayingAt);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(SilentAudio, PauseHoldsThePlaceAndStopEndsOneShots) {
  AudioSource* s = MakeSource("Speaker", Tone("tone", 440, 0.5));
  s->Play();
  RunSeconds(0.3);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  RunSeconds(1);  // paused time does not count
  s->UnPause();
  // Had the paused second counted, the place would be 1.3 s, past the 0.5 s clip. It is still 0.3
  // s, so 0.1 s more reaches 0.4 and plays on, and another 0.2 s reaches 0.6 and has ended.
  EXPECT_TRUE(s->isPlaying());
  RunSeconds(0.1);
  EXPECT_TRUE(s->isPlaying());
  RunSeconds(0.2);
  EXPECT_FALSE(s->isPlaying());

  // The source's own clip is over by now, so isPlaying can only be true because of the one-shot.
  s->PlayOneShot(Tone("long", 440, 5));
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, DisabledSourceDoesNotPlayAndSaysWhy) {
  AudioSource* s = MakeSource("Speaker", Tone("tone", 440, 0.5));
  s->Play();
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  // The single sound event belongs to the first Play. The refused one leaves a warning that names
  // the source instead.
  EXPECT_EQ(Trace::Events("sound").size(), 1u);
  ASSERT_EQ(Trace::Events("warn").size(), 1u);
  EXPECT_NE(Trace::Events("warn")[0]["text"].get<std::string>().find("Speaker"), std::string::npos);
}

TEST_F(SilentAudio, SilentBackendAnswersEveryCall) {
  EXPECT_EQ(Audio::BackendName(), "null");
  EXPECT_TRUE(Audio::IsSilent());
  EXPECT_FALSE(Audio::HasLowPassFilter());
  EXPECT_TRUE(Audio::RenderLoopback(480).empty());
  AudioListener::SetVolume(0.25f);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.25f);
  AudioListener::SetVolume(7);  // out of range: clamped
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1);
}

// Passes on machines with and without a sound device. Capture starts before Init here, unlike in
// the fixture, because the line being counted is logged during Init.
TEST(AudioInit, DefaultDeviceOrOneLineAndSilence) {
  Trace::CaptureToMemory();
  const bool real = Audio::Init(AudioMode::Default);
  if (real) {
    EXPECT_EQ(Audio::BackendName(), "openal");
    EXPECT_TRUE(Trace::Events("log").size() <= 1);  // at most the no-EFX line
  } else {
    EXPECT_EQ(Audio::BackendName(), "null");
    ASSERT_EQ(Trace::Events("log").size(), 1u);
    EXPECT_NE(Trace::Events("log")[0]["text"].get<std::string>().find("without sound"),
              std::string::npos);
  }
  World world;
  auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
  s->clip = Tone("tone", 440, 0.2);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(Trace::Events("error").empty());
  Trace::Close();
  Audio::Shutdown();
}

TEST(AudioInit, SourcesWorkBeforeInit) {
  // Shutting down first gives a known state, whatever test ran earlier in the same process.
  Audio::Shutdown();
  World world;
  auto* s = world.CreateObject("Speaker")->AddComponent<AudioSource>();
  s->clip = Tone("tone", 440, 0.2);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(Audio::BackendName(), "null");
}

TEST(AudioClipTest, MakesWellFormedClipsFromAnyInput) {
  // Three values in two channels make one whole frame, and the third value is dropped. NaN becomes
  // 0 and values beyond full scale are clamped to 1 or -1.
  auto odd = AudioClip::FromFloat("odd", 2, 44100, {0.1f, 0.2f, 0.3f});  // half a frame over
  EXPECT_EQ(odd->samples(), 1);
  auto wild = AudioClip::FromFloat("wild", 1, 48000, {NAN, 5.0f, -5.0f});
  EXPECT_EQ(wild->floatData(), (std::vector<float>{0, 1, -1}));
  auto pcm = AudioClip::FromInt16("pcm", 1, 24000, std::vector<int16_t>(12000, 1000));
  EXPECT_FALSE(pcm->isFloat());
  EXPECT_FLOAT_EQ(pcm->length(), 0.5f);

  const auto wav = pcm->EncodeWav();
  // 12000 samples of two bytes each follow the 44-byte header. The fields are little-endian, so
  // 1000 is stored as 232 then 3, and 24000 fits in the low two bytes of the rate.
  ASSERT_EQ(wav.size(), 44u + 24000u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  EXPECT_EQ(wav[24] | wav[25] << 8, 24000);  // sample rate
  EXPECT_EQ(wav[44] | wav[45] << 8, 1000);   // first sample
}

}  // namespace
}  // namespace denim
