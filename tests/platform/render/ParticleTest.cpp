// The particle simulation: bursts, rate, lifetime, gravity, curves, Play/Stop.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace denim {
namespace {

ParticleSettings Burst(int count, float lifetime) {
  ParticleSettings s;
  s.startLifetime = lifetime;
  s.bursts = {ParticleBurst{0, count}};
  s.speedSpread = 0;
  s.duration = 0.2f;
  return s;
}

void Advance(ParticleSimulation& sim, const ParticleSettings& s, float seconds, float dt = 0.01f) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) sim.Step(dt, s, Vec3(0), Quat(1, 0, 0, 0));
}

TEST(ParticleTest, BurstLivesItsLifetimeThenIsGone) {
  const ParticleSettings s = Burst(12, 0.5f);
  ParticleSimulation sim(7);
  sim.Play();
  Advance(sim, s, 0.01f);
  EXPECT_EQ(sim.Particles().size(), 12u);
  Advance(sim, s, 0.47f);
  // The checks fall at 0.48 s and 0.53 s, on either side of the 0.5 s lifetime.
  EXPECT_EQ(sim.Particles().size(), 12u);
  Advance(sim, s, 0.05f);
  EXPECT_TRUE(sim.Particles().empty());
  EXPECT_FALSE(sim.IsAlive());  // the one-shot cycle of 0.2 s ended too
}

TEST(ParticleTest, MovesAtStartSpeedInsideTheConeAndFallsWithGravity) {
  ParticleSettings s = Burst(50, 5);
  s.startSpeed = 2;
  s.coneAngle = 20;
  s.gravity = 10;
  ParticleSimulation sim(3);
  sim.Play();
  // A single 1 ms step lets gravity change the velocity by only 0.01, so the start speed and the
  // cone around +z can still be measured.
  sim.Step(0.001f, s, Vec3(0), Quat(1, 0, 0, 0));
  for (const Particle& p : sim.Particles()) {
    EXPECT_NEAR(glm::length(p.velocity), 2, 0.02f);
    EXPECT_GE(glm::normalize(p.velocity).z, std::cos(glm::radians(20.0f)) - 1e-3f);
  }
  const std::vector<Particle> before = sim.Particles();
  Advance(sim, s, 1.0f);
  // Comparing by index needs every particle to survive in its place; the 5 s lifetime sees to it
  // that none dies.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(sim.Particles()[i].velocity.y, before[i].velocity.y - 10, 0.05f);
  }
}

TEST(ParticleTest, SizeAndColourFollowTheirCurvesOverLife) {
  ParticleSettings s = Burst(1, 2);
  s.startSize = 1;
  s.endSizeFactor = 0;
  s.startColor = Color(1, 0.5f, 0, 1);
  s.endColor = Color(1, 1, 1, 0);
  ParticleSimulation sim(1);
  sim.Play();
  sim.Step(0, s, Vec3(0), Quat(1, 0, 0, 0));
  Advance(sim, s, 1.0f);
  const Particle& p = sim.Particles().at(0);
  EXPECT_NEAR(ParticleSimulation::SizeOf(p, s), 0.5f, 0.01f);
  const Color c = ParticleSimulation::ColorOf(p, s);
  // One second is half of the 2 s life. A plain blend towards endColor would put green at 0.75,
  // but it must stay at startColor's 0.5 while alpha falls to half.
  EXPECT_NEAR(c.g, 0.5f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 0.01f);
}

TEST(ParticleTest, StopLetsLiveParticlesFinishAndPlayRestarts) {
  ParticleSettings s;
  s.loop = true;
  s.rateOverTime = 100;
  s.startLifetime = 0.5f;
  ParticleSimulation sim(5);
  sim.Play();
  Advance(sim, s, 0.3f);
  const size_t live = sim.Particles().size();
  // 100 per second for 0.3 s makes 30, and none has reached its 0.5 s lifetime yet.
  EXPECT_NEAR(static_cast<double>(live), 30, 2);
  sim.Stop();
  Advance(sim, s, 0.1f);
  EXPECT_FALSE(sim.Particles().empty());
  EXPECT_LT(sim.Particles().size(), live + 1);
  Advance(sim, s, 0.5f);
  EXPECT_TRUE(sim.Particles().empty());
  sim.Play();
  EXPECT_TRUE(sim.IsEmitting());
  Advance(sim, s, 0.1f);
  EXPECT_FALSE(sim.Particles().empty());
}

TEST(ParticleTest, LoopingCycleBurstsAgainAndTheCapHolds) {
  ParticleSettings s = Burst(5, 10);
  s.loop = true;
  s.duration = 0.5f;
  s.maxParticles = 12;
  ParticleSimulation sim(9);
  sim.Play();
  Advance(sim, s, 0.05f);
  EXPECT_EQ(sim.Particles().size(), 5u);
  Advance(sim, s, 0.5f);
  EXPECT_EQ(sim.Particles().size(), 10u);
  Advance(sim, s, 0.5f);
  // Bursts come at 0, 0.5 and 1 s and nobody dies within 10 s, so the third would make 15; the cap
  // lets in only two of its five.
  EXPECT_EQ(sim.Particles().size(), 12u);
}

TEST(ParticleTest, UiParticlesAreLeftOutOfTheWorldPassAndPlannedAfterTheUi) {
  World world;
  Renderer renderer;  // no GL: plan only
  renderer.Attach(world);
  world.CreateObject("Camera")->AddComponent<Camera>();
  SceneObject* worldFx = world.CreateObject("WorldFx");
  worldFx->transform()->localPosition = {0, 0, 5};
  worldFx->AddComponent<ParticleSystem>()->settings = Burst(4, 1);
  SceneObject* uiFx = world.CreateObject("UiFx");
  // The RectTransform is what sets this system apart as UI. The differing burst counts, 4 and 3 at
  // six vertices a particle, would show up a mix-up between the two lists.
  uiFx->AddComponent<RectTransform>();
  uiFx->AddComponent<ParticleSystem>()->settings = Burst(3, 1);
  world.Step(1.0 / 60);
  const FramePlan& plan = renderer.LastPlan();
  ASSERT_EQ(plan.transparent.size(), 1u);
  EXPECT_EQ(plan.transparent[0].name, "WorldFx");
  EXPECT_EQ(plan.transparent[0].vertexCount, 4u * 6u);
  ASSERT_EQ(plan.uiParticles.size(), 1u);
  EXPECT_EQ(plan.uiParticles[0].vertexCount, 3u * 6u);
}

}  // namespace
}  // namespace denim
