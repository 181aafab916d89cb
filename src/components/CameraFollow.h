// Keeps its object at a fixed offset from a target in the physics step: x follows at once, y
// and z glide there by critically damped smoothing.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class CameraFollow : public Component {
 public:
  Ref<Transform> target;
  float SmoothTime = 0.1f;  // seconds to about reach the goal
  Vec3 offset{0, 0, 0};     // own position minus the target's
  float yVelocity = 0;
  float zVelocity = 0;

  void Start() override;
  void FixedUpdate() override;

  void SetTarget(Transform* trans);
};

}  // namespace denim
