/*
 * Builds a three-object skeleton and a clip in code, steps the world and reads the bones' local
 * transforms back. The clip's looping rule is also checked directly, without a world.
 */
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/render/Animator.h"

namespace denim {
namespace {

TEST(AnimatorTest, PlaysKeyedBonesAndLoops) {
  World world;
  SceneObject* root = world.CreateObject("Model");
  SceneObject* hips = world.CreateObject("Hips", root->transform());
  SceneObject* thigh = world.CreateObject("ThighL", hips->transform());
  auto clip = std::make_shared<AnimationClip>();
  clip->length = 1;
  BoneTrack swing;
  swing.path = "Hips/ThighL";
  swing.rotationTimes = {0, 0.5f, 1};
  swing.rotations = {QuatFromEuler({-20, 0, 0}), QuatFromEuler({20, 0, 0}),
                     QuatFromEuler({-20, 0, 0})};
  BoneTrack bob;
  bob.path = "Hips";
  bob.positionTimes = {0, 1};
  bob.positions = {{0, 1, 0}, {0, 1.2f, 0}};
  // The last track names no object under the root and has no keys, and must be passed over without
  // disturbing the others.
  clip->tracks = {swing, bob, BoneTrack{"Nope", {}, {}, {}, {}}};
  auto* anim = root->AddComponent<Animator>();
  anim->clip = clip;

  for (int i = 0; i < 15; ++i) world.Step(1.0 / 60);  // 0.25 s: halfway to +20
  EXPECT_NEAR(thigh->transform()->LocalEulerAngles().x, 0, 0.5f);
  // A quarter of the way from 1 to 1.2 is 1.05.
  EXPECT_NEAR(hips->transform()->localPosition.y, 1.05f, 1e-3f);
  for (int i = 0; i < 60; ++i) world.Step(1.0 / 60);  // 1.25 s wraps to 0.25 s
  EXPECT_NEAR(thigh->transform()->LocalEulerAngles().x, 0, 0.5f);
  EXPECT_NEAR(hips->transform()->localPosition.y, 1.05f, 1e-3f);

  anim->SetEnabled(false);  // a disabled animator leaves the pose alone
  thigh->transform()->localRotation = Quat(1, 0, 0, 0);
  world.Step(0.1);
  EXPECT_EQ(thigh->transform()->localRotation, Quat(1, 0, 0, 0));

  anim->SetEnabled(true);
  anim->Play();
  // No step follows Play, so Play itself must pose the bones at time 0. The first key of -20
  // degrees reads back as 340.
  EXPECT_NEAR(thigh->transform()->LocalEulerAngles().x, 340, 0.5f);
}

TEST(AnimatorTest, NonLoopingClipHoldsItsLastKey) {
  AnimationClip clip;
  clip.length = 2;
  clip.loop = false;
  // Past the end, time is held at the length of 2. With looping, 5 wraps to the remainder 1.
  EXPECT_FLOAT_EQ(clip.WrapTime(5), 2);
  clip.loop = true;
  EXPECT_FLOAT_EQ(clip.WrapTime(5), 1);
}

}  // namespace
}  // namespace denim
