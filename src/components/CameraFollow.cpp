/*
 * Records the gap to the target in Start and SetTarget, then steers to target plus gap in each
 * physics step, so following begins with the goal at the object's own position.
 */
#include "components/CameraFollow.h"

#include "platform/World.h"

namespace denim {

void CameraFollow::Start() {
  if (target) offset = transform()->Position() - target->Position();
}

void CameraFollow::FixedUpdate() {
  if (!target) return;
  const Vec3 goal = target->Position() + offset;
  const Vec3 now = transform()->Position();
  const float dt = Time::fixedDeltaTime();
  // yVelocity and zVelocity carry each axis's speed from one step to the next, so the axes cannot
  // share a field.
  const float y = SmoothDamp(now.y, goal.y, yVelocity, SmoothTime, dt);
  const float z = SmoothDamp(now.z, goal.z, zVelocity, SmoothTime, dt);
  transform()->SetPosition(Vec3(goal.x, y, z));
}

void CameraFollow::SetTarget(Transform* trans) {
  target = trans;
  if (trans) offset = transform()->Position() - trans->Position();
}

}  // namespace denim
