/*
 * Keeps a slider's value inside its range and turns it into a 0..1 fraction that places the fill's
 * right anchor and the handle.
 */
#include "platform/ui/Slider.h"

#include "platform/RectTransform.h"
#include "platform/ui/UiGeometry.h"

namespace denim {

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = ClampSliderValue(v, minValue, maxValue, wholeNumbers);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works, as both differences change sign: 7
  // between 10 and 0 gives 0.3.
  if (maxValue == minValue) return 0;
  return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  const float f = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin = {0, fill->anchorMin.y};
    fill->anchorMax = {f, fill->anchorMax.y};
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin = {f, handle->anchorMin.y};
    handle->anchorMax = {f, handle->anchorMax.y};
  }
}

}  // namespace denim
