/*
 * Shows and hides a small catwalk stage and checks its camera clicks and the shuffling of the
 * characters' places. Activating the stage object drives everything: it shuffles at once and
 * begins a run of eight clicks at random times, and deactivating it ends the run. Time moves in
 * steps of 1/60 s, and clicks are counted from the sound trace.
 */
#include "game/StageHolder.h"

#include <gtest/gtest.h>

#include "content/Sounds.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"

namespace denim {
namespace {

class Catwalk : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::CaptureToMemory();
    Random::InitState(5);
    stageObject = world.CreateObject("CatwalkStage");
    // Hidden before the component is added, so the first showing is the one a test asks for, after
    // the fixture is complete.
    stageObject->SetActive(false);
    stage = stageObject->AddComponent<StageHolder>();
    auto* shutter =
        world.CreateObject("CameraShutter", stageObject->transform())->AddComponent<AudioSource>();
    shutter->clip = Sounds::Get("shutter");
    stage->cameraShutterSound = shutter;
  }
  void TearDown() override { Trace::Close(); }
  Transform* Fan(Vec3 at) {
    Transform* t = world.CreateObject("fan", stageObject->transform())->transform();
    t->SetPosition(at);
    stage->charctersArray.push_back(t);
    return t;
  }
  void Seconds(double s) {
    // Rounds to whole frames: 0.99 s becomes 59 steps, about 0.983 s, which ends before the
    // earliest click at 1 s.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.Step(1.0 / 60);
  }
  // The shutter is the sole sound source here, so every sound event is a click. The count runs on
  // across showings: 3 before hiding plus 8 new ones make 11.
  size_t Clicks() { return Trace::Events("sound").size(); }

  World world;
  SceneObject* stageObject = nullptr;
  StageHolder* stage = nullptr;
};

TEST_F(Catwalk, EachShowingPlaysExactlyEightClicksStartingOneToThreeAndAHalfSecondsIn) {
  stageObject->SetActive(true);
  Seconds(0.99);
  EXPECT_EQ(Clicks(), 0u);
  Seconds(30);
  EXPECT_EQ(Clicks(), 8u);
  auto first = Trace::Events("sound")[0];
  EXPECT_EQ(first["name"], "CameraShutter");
  EXPECT_GE(first["t"].get<double>(), 1.0);
  // The latest start is 3.5 s, and a click can fall on the next frame, up to 1/60 s later.
  EXPECT_LE(first["t"].get<double>(), 3.52);
}

TEST_F(Catwalk, HidingAfterTheThirdClickStopsThemAndShowingAgainPlaysEightNew) {
  stageObject->SetActive(true);
  while (Clicks() < 3) Seconds(0.1);
  stageObject->SetActive(false);
  Seconds(30);
  EXPECT_EQ(Clicks(), 3u);
  stageObject->SetActive(true);
  Seconds(30);
  EXPECT_EQ(Clicks(), 11u);
}

TEST_F(Catwalk, ShuffleSwapsPlacesAndLeavesTinyArraysAlone) {
  // Empty: nothing to shuffle, and the clicks still play.
  stageObject->SetActive(true);
  Seconds(30);
  EXPECT_EQ(Clicks(), 8u);
  stageObject->SetActive(false);

  Transform* only = Fan({1, 2, 3});
  stageObject->SetActive(true);
  // No frame is stepped before this check, because the shuffle happens inside SetActive. A lone
  // character has nobody to swap with.
  EXPECT_EQ(only->Position(), Vec3(1, 2, 3));
  stageObject->SetActive(false);

  Transform* second = Fan({-4, 0, 9});
  Transform* third = Fan({7, 0, -2});
  // The three x values differ, so comparing them as a set ignores who stands where but reveals a
  // lost or doubled place.
  std::multiset<float> before{only->Position().x, second->Position().x, third->Position().x};
  bool moved = false;
  // A shuffle may leave the first character where it was, so up to six showings are allowed before
  // the test fails.
  for (int i = 0; i < 6 && !moved; ++i) {
    stageObject->SetActive(true);
    stageObject->SetActive(false);
    moved = only->Position() != Vec3(1, 2, 3);
  }
  EXPECT_TRUE(moved);
  std::multiset<float> after{only->Position().x, second->Position().x, third->Position().x};
  EXPECT_EQ(before, after);  // places are swapped, never made up
}

}  // namespace
}  // namespace denim
