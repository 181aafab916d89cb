/*
 * Multiplies a small turn onto the local rotation every frame, with the axis divided by its length
 * because angleAxis needs a unit vector.
 */
#include "components/Rotate.h"

#include "platform/World.h"

namespace denim {

void Rotate::Update() {
  const float len = glm::length(axis);
  // A zero axis has no direction and would make that division fail.
  if (len <= 0) return;
  const float degrees = speed * Time::deltaTime();
  Transform* t = transform();
  t->localRotation = t->localRotation * glm::angleAxis(glm::radians(degrees), axis / len);
}

}  // namespace denim
