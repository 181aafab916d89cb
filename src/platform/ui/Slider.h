// A left-to-right slider: a value between minValue and maxValue, set by a press and drag over
// its rectangle. The fill rectangle's right anchor and the handle's anchors follow the value.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/ui/UiEvent.h"

namespace denim {

class RectTransform;

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  bool interactable = true;
  Ref<RectTransform> fillRect;    // optional: stretched from the left up to the value
  Ref<RectTransform> handleRect;  // optional: anchored at the value
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds for whole numbers); the bindings run when the value changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  // Moves the fill and the handle to the value; the UI system calls it every pass.
  void UpdateVisuals();

  // Dragging state, driven by the UI system.
  bool dragging = false;

 private:
  float value_ = 0;
};

}  // namespace denim
