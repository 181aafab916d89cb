/*
 * Drives AudioManagerMain by clip name and checks the outcome in two places: the state of its
 * audio sources and the events written to the in-memory trace. SetUp builds a manager with known
 * clips in a fresh World for each test, and the fixture's helpers turn trace events into lists of
 * strings that can be compared whole, so a missing, extra or reordered sound fails.
 */
#include "audio/AudioManagerMain.h"

#include <gtest/gtest.h>

#include "content/Sounds.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"

namespace denim {
namespace {

class NamedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::CaptureToMemory();
    // The pointer is static and would otherwise still hold the manager of an earlier test.
    AudioManagerMain::instance = nullptr;
    SceneObject* o = world.CreateObject("AudioManager");
    // The scope stays open to the end of SetUp, so the lists and sources are filled in before it
    // closes. The entries are given null sources; the tests expect each named one to have its own
    // afterwards.
    World::BuildScope scope(world);
    audio = o->AddComponent<AudioManagerMain>();
    audio->soundClips = {SoundClips{Sounds::Get("pop"), "pop", 1, nullptr},
                         SoundClips{Sounds::Get("coin"), "coin", 0.5f, nullptr},
                         SoundClips{Sounds::Get("win"), "pop", 1, nullptr}};  // a duplicate name
    audio->clipsRandom = {
        ClipsRandom{{Sounds::Get("photo"), Sounds::Get("shutter")}, "snap", 1, nullptr}};
    audio->effectsSource =
        world.CreateObject("Effects", o->transform())->AddComponent<AudioSource>();
    audio->musicSource = world.CreateObject("Music", o->transform())->AddComponent<AudioSource>();
    audio->musicSource->clip = Sounds::Get("music");
  }
  void TearDown() override { Trace::Close(); }
  // Sharing a name with the Sounds that owns Get is harmless: before "::" only namespaces and
  // types are looked up.
  std::vector<std::string> Sounds(const char* field) {
    std::vector<std::string> out;
    for (const Json& e : Trace::Events("sound")) out.push_back(e[field].get<std::string>());
    return out;
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const Json& e : Trace::Events("log")) out.push_back(e["text"].get<std::string>());
    return out;
  }

  World world;
  AudioManagerMain* audio = nullptr;
};

TEST_F(NamedSounds, EachNamedSoundHasItsOwnSourceAndTheFirstOfTwoNamesWins) {
  EXPECT_EQ(audio->soundClips[0].audioSource->clip, Sounds::Get("pop"));
  EXPECT_EQ(audio->soundClips[1].audioSource->volume, 0.5f);
  audio->Play("pop");
  audio->Play("coin");
  EXPECT_EQ(Sounds("clip"), (std::vector<std::string>{"pop", "coin"}));
  EXPECT_TRUE(audio->soundClips[0].audioSource->isPlaying());
  EXPECT_TRUE(audio->soundClips[1].audioSource->isPlaying());
  EXPECT_FALSE(audio->soundClips[2].audioSource->isPlaying());
}

TEST_F(NamedSounds, UnknownNamesLogOneLineUnlessEffectsAreOff) {
  audio->Play("boing");
  audio->PlayRandomized("boing");
  audio->StopSound("boing");
  EXPECT_EQ(Lines(), (std::vector<std::string>(3, "Sound boing not Found")));
  audio->DisableSFX();
  audio->Play("boing");
  audio->Play("pop");
  // Still the three lines from before: with effects off, neither the unknown name nor the known
  // one leaves a trace.
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_TRUE(Sounds("name").empty());
}

TEST_F(NamedSounds, WhileEffectsAreOffStopStillStopsAndRandomizeStillPlays) {
  audio->Play("coin");
  audio->DisableSFX();
  audio->StopSound("coin");
  EXPECT_FALSE(audio->soundClips[1].audioSource->isPlaying());
  // A list of one makes the draw certain, so "button" can be expected by name below.
  audio->RandomizeSFX({Sounds::Get("button")});
  EXPECT_TRUE(audio->EffectSourceIsPlaying());
  EXPECT_GE(audio->effectsSource->pitch, 0.95f);
  EXPECT_LE(audio->effectsSource->pitch, 1.05f);
  audio->PlaySingle(Sounds::Get("pop"));  // silenced
  EXPECT_EQ(Sounds("clip"), (std::vector<std::string>{"coin", "button"}));
}

TEST_F(NamedSounds, RandomSoundsDrawAClipAndMusicTogglesWithTheButton) {
  // Either clip may be drawn, so the check accepts both instead of relying on a seed.
  audio->PlayRandomized("snap");
  const std::string clip = Sounds("clip").back();
  EXPECT_TRUE(clip == "photo" || clip == "shutter");
  audio->MusicButtonPressed();
  EXPECT_TRUE(audio->musicMuted);
  audio->MusicButtonPressed();
  EXPECT_FALSE(audio->musicMuted);
  EXPECT_TRUE(audio->musicSource->isPlaying());
  auto music = Trace::Events("music");
  // Stops the test here if the count is wrong, since the next lines index both events.
  ASSERT_EQ(music.size(), 2u);
  EXPECT_EQ(music[0]["on"], false);
  EXPECT_EQ(music[1]["on"], true);
  audio->SetLowMixer();
  EXPECT_EQ(audio->musicSource->outputAudioMixerGroup, AudioOutput::MusicLow);
  audio->DisableAudioLisner();
  EXPECT_EQ(AudioListener::Volume(), 0);
  audio->EnableAudioLisner();
  EXPECT_EQ(AudioListener::Volume(), 1);
}

}  // namespace
}  // namespace denim
