#include "platform/physics/Rigidbody.h"

#include <vector>

#include "platform/Ref.h"
#include "platform/World.h"

namespace denim {

Vec3 Rigidbody::gravity{0, -9.81f, 0};

namespace {
// The World's physics hook for rigid bodies: a type of its own, so the World's hook list can be
// asked whether it is already there.
struct BodyStepper {
  void operator()(float dt) const { Rigidbody::Integrate(dt); }
};

std::vector<Ref<Rigidbody>>& Bodies() {
  static std::vector<Ref<Rigidbody>> bodies;
  return bodies;
}

void HookInto(World& world) {
  for (const auto& h : world.hooks.physics) {
    if (h.target<BodyStepper>()) return;
  }
  world.hooks.physics.push_back(BodyStepper{});
}
}  // namespace

void Rigidbody::Awake() {
  HookInto(World::Current());
  auto& bodies = Bodies();
  std::erase_if(bodies, [](const Ref<Rigidbody>& b) { return !b; });
  bodies.emplace_back(this);
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force:
      force_ += force;
      break;
    case ForceMode::Acceleration:
      acceleration_ += force;
      break;
    case ForceMode::Impulse:
      velocity += mass > 0 ? force / mass : Vec3(0);
      break;
    case ForceMode::VelocityChange:
      velocity += force;
      break;
  }
}

void Rigidbody::Integrate(float dt) {
  // A copy: a body may be created or destroyed by what a step moves.
  const std::vector<Ref<Rigidbody>> bodies = Bodies();
  for (const Ref<Rigidbody>& b : bodies) {
    if (Rigidbody* body = b.Get(); body && body->isActiveAndEnabled()) body->Step(dt);
  }
}

void Rigidbody::Step(float dt) {
  if (isKinematic) {
    force_ = acceleration_ = Vec3(0);
    return;
  }
  Vec3 a = acceleration_ + (mass > 0 ? force_ / mass : Vec3(0));
  if (useGravity) a += gravity;
  velocity += a * dt;
  velocity *= 1.0f / (1.0f + drag * dt);
  transform()->SetPosition(transform()->Position() + velocity * dt);
  force_ = acceleration_ = Vec3(0);
}

}  // namespace denim
