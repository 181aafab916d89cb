/*
 * Advances a set of particles by time steps and draws its randomness from one seeded generator.
 * Play resets the cycle state that Step then moves on: live particles age and move first, then due
 * bursts and the rate feed Emit. SizeOf and ColorOf derive the present look from age alone and
 * change nothing.
 */
#include "platform/render/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

namespace denim {

void ParticleSimulation::Play() {
  particles_.clear();
  cycleTime_ = 0;
  rateCarry_ = 0;
  nextBurst_ = 0;
  emitting_ = true;
}

void ParticleSimulation::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

float ParticleSimulation::Unit() {
  // xorshift64*: small, seeded, and private to this effect.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  const uint64_t r = rng_ * 2685821657736338717ull;
  // The top 24 bits fit a float exactly, so the result never rounds up to 1.
  return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

float ParticleSimulation::Spread(float base, float spread) {
  return base * (1 + spread * (Unit() * 2 - 1));
}

void ParticleSimulation::Emit(int count, const ParticleSettings& s, Vec3 origin, Quat rotation) {
  const float cone = glm::radians(std::clamp(s.coneAngle, 0.0f, 180.0f));
  for (int i = 0; i < count; ++i) {
    // At the cap the rest of the request is dropped, not postponed.
    if (static_cast<int>(particles_.size()) >= s.maxParticles) return;
    // A direction inside the cone around +z, uniform over the cap's area.
    const float cosMax = std::cos(cone);
    // At 180 degrees cosMax is -1, so cz spans the whole sphere; at 0 it is always 1, straight
    // ahead.
    const float cz = 1 - Unit() * (1 - cosMax);
    const float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    const float phi = Unit() * glm::two_pi<float>();
    const Vec3 dir = rotation * Vec3(sz * std::cos(phi), sz * std::sin(phi), cz);
    Particle p;
    p.position = origin + dir * (s.shapeRadius * Unit());
    p.velocity = dir * Spread(s.startSpeed, s.speedSpread);
    p.lifetime = std::max(1e-3f, Spread(s.startLifetime, s.lifetimeSpread));
    p.size = s.startSize;
    p.color = s.startColor;
    particles_.push_back(p);
  }
}

void ParticleSimulation::Step(float dt, const ParticleSettings& s, Vec3 origin, Quat rotation) {
  if (dt < 0) dt = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= s.gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expiry comes before emission, so the dead free their places under maxParticles for this step's
  // newborns.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!emitting_) return;

  const float from = cycleTime_;
  cycleTime_ += dt;
  for (; nextBurst_ < s.bursts.size() && s.bursts[nextBurst_].time <= cycleTime_; ++nextBurst_) {
    Emit(s.bursts[nextBurst_].count, s, origin, rotation);
  }
  if (s.rateOverTime > 0) {
    // Counts only time inside the cycle: with duration 1, a step from 0.9 to 1.1 gives 0.1 s; at
    // rate 25 that adds 2.5, so with no earlier carry 2 are emitted and 0.5 waits.
    const float active =
        std::max(0.0f, std::min(cycleTime_, s.duration) - std::min(from, s.duration));
    rateCarry_ += active * s.rateOverTime;
    const int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n, s, origin, rotation);
  }
  if (cycleTime_ >= s.duration) {
    if (s.loop && s.duration > 0) {
      // Keeps the overshoot, so 1.1 becomes 0.1 and the loop holds its timing.
      cycleTime_ = std::fmod(cycleTime_, s.duration);
      nextBurst_ = 0;
    } else {
      emitting_ = false;
    }
  }
}

float ParticleSimulation::SizeOf(const Particle& p, const ParticleSettings& s) {
  const float f = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
  return p.size * Blend(1.0f, s.endSizeFactor, f);
}

Color ParticleSimulation::ColorOf(const Particle& p, const ParticleSettings& s) {
  const float f = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
  const Color over = Blend(Color::White(), s.endColor, f);
  return {p.color.r * over.r, p.color.g * over.g, p.color.b * over.b, p.color.a * over.a};
}

}  // namespace denim
