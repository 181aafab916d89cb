// Moves an indicator across a horizontal range as a slider's value changes.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class RectTransform;

class FortuneWheelSliderImage : public Component {
 public:
  Vec2 moveRange{-175, 175};  // anchored x at slider value 0 and at 1
  Ref<RectTransform> rectTransform;

  void OnWheelSliderValueChanged(float value);
};

}  // namespace denim
