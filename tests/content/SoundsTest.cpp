// The synthesised sounds: there, made once, soft enough, seamless where they loop, audible.
#include "content/Sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"

namespace denim {
namespace {

// The length bounds are inclusive seconds; loops picks which end check a sound gets, the seam or
// the silence.
struct Expected {
  const char* name;
  double minSeconds, maxSeconds;
  bool loops;
};
// Needs one row per name in Sounds::Names(): the size comparison below fails when a sound is added
// without a row here.
constexpr Expected kSounds[] = {
    {"pop", 0.05, 0.3, false},  {"coin", 0.3, 1.0, false},     {"win", 0.6, 2.0, false},
    {"photo", 0.1, 0.6, false}, {"shutter", 0.05, 0.4, false}, {"button", 0.02, 0.15, false},
    {"nope", 0.15, 0.5, false}, {"spray", 1.0, 4.0, true},     {"catwalk", 2.0, 10.0, true},
    {"music", 3.0, 20.0, true},
};

// An amplitude ratio: 10^(-3/20) is about 0.708 of full scale.
constexpr float kMinus3dB = 0.7079f;

TEST(Sounds, EveryNamedSoundIsMadeOnceAndUnknownNamesAreNull) {
  EXPECT_EQ(Sounds::Names().size(), std::size(kSounds));
  for (const auto& e : kSounds) {
    SCOPED_TRACE(e.name);
    AudioClipPtr clip = Sounds::Get(e.name);
    ASSERT_NE(clip, nullptr);
    // Compares pointers, not samples, so a second Get must hand back the very same clip.
    EXPECT_EQ(clip, Sounds::Get(e.name));
    EXPECT_EQ(clip->name, e.name);
    EXPECT_GE(clip->length(), e.minSeconds);
    EXPECT_LE(clip->length(), e.maxSeconds);
  }
  // Lookup is case-sensitive: "pop" exists, "Pop" does not.
  EXPECT_EQ(Sounds::Get("Pop"), nullptr);
  EXPECT_EQ(Sounds::Get(""), nullptr);
}

TEST(Sounds, SoftLevelsAndNoClicks) {
  for (const auto& e : kSounds) {
    SCOPED_TRACE(e.name);
    const std::vector<float>& d = Sounds::Get(e.name)->floatData();
    ASSERT_GT(d.size(), 100u);
    float peak = 0, maxStep = 0;
    for (size_t i = 0; i < d.size(); ++i) {
      ASSERT_TRUE(std::isfinite(d[i]));
      peak = std::max(peak, std::abs(d[i]));
      // Tracks the largest jump between neighbouring samples, the yardstick for the loop seam:
      // with a maxStep of 0.05, ending on 0.02 and starting on -0.02 passes, as the seam is 0.04.
      if (i > 0) maxStep = std::max(maxStep, std::abs(d[i] - d[i - 1]));
    }
    EXPECT_LT(peak, kMinus3dB);
    EXPECT_GT(peak, 0.2f);  // and not too faint to hear
    if (e.loops) {
      // The seam is no bigger a step than the sound makes anyway.
      EXPECT_LE(std::abs(d.front() - d.back()), maxStep);
    } else {
      // A one-shot starts from and returns to silence, so it must begin and end near zero or it
      // would click.
      EXPECT_LT(std::abs(d.front()), 0.01f);
      EXPECT_LT(std::abs(d.back()), 0.01f);
    }
  }
}

TEST(Sounds, EachIsAudibleThroughTheMixer) {
  if (!Audio::HasLoopback()) GTEST_SKIP() << "OpenAL has no ALC_SOFT_loopback extension";
  ASSERT_TRUE(Audio::Init(AudioMode::Loopback));
  World world;
  auto* source = world.CreateObject("Speaker")->AddComponent<AudioSource>();
  for (const auto& e : kSounds) {
    SCOPED_TRACE(e.name);
    source->clip = Sounds::Get(e.name);
    source->Play();
    const auto mix = Audio::RenderLoopback(static_cast<int>(0.05 * Audio::kLoopbackRate));
    double sum = 0;
    for (float v : mix) sum += double(v) * v;
    // Root mean square over the whole mix; squaring keeps positive and negative samples from
    // cancelling out.
    EXPECT_GT(std::sqrt(sum / mix.size()), 0.01);
    source->Stop();
    // Output rendered after the stop is thrown away, so leftovers of this sound don't count
    // towards the next one's level.
    Audio::RenderLoopback(2400);
  }
  Audio::Shutdown();
}

}  // namespace
}  // namespace denim
