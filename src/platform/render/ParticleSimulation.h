// The particle simulation without any drawing: emission (bursts and a rate), lifetime,
// speed, gravity, size and colour over life. Pure and seeded, so it is testable and never
// touches the game's random draws.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace denim {

struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
};

struct ParticleSettings {
  float duration = 1;  // seconds of one cycle
  bool loop = false;
  float startLifetime = 1;   // seconds
  float lifetimeSpread = 0;  // each particle's lifetime is startLifetime * (1 +- spread)
  float startSpeed = 3;      // units (world) or UI units per second
  float speedSpread = 0.3f;  // fraction, as above
  float startSize = 0.2f;    // units
  float endSizeFactor = 1;   // size over life: startSize at birth to startSize * factor
  Color startColor = Color::White();
  Color endColor = Color::White();    // colour over life multiplies start -> end
  float gravity = 0;                  // units per second squared, down (-y)
  float coneAngle = 25;               // degrees around the emitter's forward; 180 emits all round
  float shapeRadius = 0;              // particles start within this radius of the emitter
  float rateOverTime = 0;             // particles per second while the cycle runs
  std::vector<ParticleBurst> bursts;  // by ascending time
  int maxParticles = 500;
};

struct Particle {
  Vec3 position{0, 0, 0};
  Vec3 velocity{0, 0, 0};
  float age = 0;
  float lifetime = 1;
  float size = 1;                // the start size of this particle
  Color color = Color::White();  // its start colour
};

class ParticleSimulation {
 public:
  explicit ParticleSimulation(uint64_t seed = 1) : rng_(seed ? seed : 1) {}

  // Starts a cycle from its beginning (clears the live particles).
  void Play();
  // Stops emitting; live particles finish their lives (`clear` removes them at once).
  void Stop(bool clear = false);
  bool IsEmitting() const { return emitting_; }
  bool IsAlive() const { return emitting_ || !particles_.empty(); }

  // Advances `dt` seconds: ages and moves particles, then emits at the emitter's world
  // position `origin` facing `forward`.
  void Step(float dt, const ParticleSettings& s, Vec3 origin, Quat rotation);

  const std::vector<Particle>& Particles() const { return particles_; }
  // Size and colour of a particle now, with the over-life curves applied.
  static float SizeOf(const Particle& p, const ParticleSettings& s);
  static Color ColorOf(const Particle& p, const ParticleSettings& s);
  float CycleTime() const { return cycleTime_; }

 private:
  void Emit(int count, const ParticleSettings& s, Vec3 origin, Quat rotation);
  float Unit();  // [0, 1)
  float Spread(float base, float spread);

  std::vector<Particle> particles_;
  uint64_t rng_;
  float cycleTime_ = 0;
  float rateCarry_ = 0;
  size_t nextBurst_ = 0;
  bool emitting_ = false;
};

}  // namespace denim
