/*
 * Maps the clamped slider value linearly onto `moveRange`, leaving the height unchanged.
 */
#include "ui/FortuneWheelSliderImage.h"

#include <algorithm>

#include "platform/RectTransform.h"

namespace denim {

void FortuneWheelSliderImage::OnWheelSliderValueChanged(float value) {
  const float f = std::clamp(value, 0.0f, 1.0f);
  // By default, 0.25 gives -175 + 350 * 0.25 = -87.5.
  const float x = moveRange.x + (moveRange.y - moveRange.x) * f;
  rectTransform->SetAnchoredPosition(Vec2(x, rectTransform->anchoredPosition.y));
}

}  // namespace denim
