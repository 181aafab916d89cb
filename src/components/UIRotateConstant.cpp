/*
 * Multiplies a small z turn onto the rectangle's local rotation every frame.
 */
#include "components/UIRotateConstant.h"

#include "platform/ContentError.h"
#include "platform/RectTransform.h"
#include "platform/World.h"

namespace denim {

void UIRotateConstant::Start() {
  if (!rectTransform) throw ContentError("UIRotateConstant has no rectTransform");
}

void UIRotateConstant::Update() {
  if (!rectTransform) return;
  Transform* t = rectTransform->transform();
  // Scaled by frame time: a speed of 10 and a 0.02 s frame give 0.2 degrees, which adds up to 10
  // degrees over a second.
  const float degrees = speed * Time::deltaTime();
  t->localRotation = t->localRotation * glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1));
}

}  // namespace denim
