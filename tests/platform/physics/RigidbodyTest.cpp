/*
 * Steps a small world in 0.02 s ticks to check how a body gathers speed and position from gravity
 * and from a force, beside a kinematic body that must stay put.
 */
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include "platform/World.h"

namespace denim {
namespace {

TEST(Rigidbody, FallsUnderGravityAndAForceActsForOneStepOnly) {
  World world;
  SceneObject* o = world.CreateObject("Ball");
  auto* body = o->AddComponent<Rigidbody>();
  SceneObject* k = world.CreateObject("Post");
  auto* post = k->AddComponent<Rigidbody>();
  post->isKinematic = true;
  for (int i = 0; i < 50; ++i) world.Step(0.02);  // 1 s of 50 physics steps
  EXPECT_NEAR(body->velocity.y, -9.81f, 1e-3f);
  // Velocity is updated before position, so the distance is g * 0.02² * (1 + 2 + ... + 50) = g *
  // 0.51, not the exact g * 0.5.
  EXPECT_NEAR(o->transform()->Position().y, -9.81f * 51 / 100, 1e-3f);  // semi-implicit Euler
  EXPECT_EQ(k->transform()->Position(), Vec3(0));

  body->useGravity = false;
  body->velocity = Vec3(0);
  body->mass = 2;
  body->AddForce({4, 0, 0});
  world.Step(0.02);
  EXPECT_NEAR(body->velocity.x, 2 * 0.02f, 1e-6f);
  world.Step(0.02);
  EXPECT_NEAR(body->velocity.x, 2 * 0.02f, 1e-6f);
  EXPECT_EQ(body->PendingForce(), Vec3(0));
}

}  // namespace
}  // namespace denim
