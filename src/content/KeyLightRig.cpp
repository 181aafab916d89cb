/*
 * Re-aims the light in LateUpdate; without a main camera it keeps its rotation.
 */
#include "content/KeyLightRig.h"

#include "platform/Camera.h"

namespace denim {

void KeyLightRig::LateUpdate() {
  Camera* camera = Camera::main.Get();
  if (!camera) return;
  const Vec3 view = camera->transform()->Forward();
  // A view along +x gives 90 degrees.
  const float yaw = glm::degrees(std::atan2(view.x, view.z));
  transform()->SetEulerAngles({pitch, yaw + yawOffset, 0});
}

}  // namespace denim
