// A rigid body: a point mass moved by gravity and continuous forces in the physics step, after
// every FixedUpdate of that step. Forces added during a step act over that step only.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  float mass = 1;  // kg
  float drag = 0;  // per second, a share of the velocity lost
  bool useGravity = true;
  bool isKinematic = false;  // not moved by the step
  Vec3 velocity{0, 0, 0};    // world units per second

  void Awake() override;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // The force and acceleration gathered for the coming integration (for tests).
  Vec3 PendingForce() const { return force_; }

  // Moves every live body of the current World by `dt` seconds and clears their forces.
  static void Integrate(float dt);
  // The physics world's gravity, world units per second squared.
  static Vec3 gravity;

 private:
  void Step(float dt);
  Vec3 force_{0, 0, 0};         // newtons, this step
  Vec3 acceleration_{0, 0, 0};  // mass-free, this step
};

}  // namespace denim
