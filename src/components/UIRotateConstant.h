// Turns a UI rectangle about its own z axis at a constant speed, on the game clock.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class RectTransform;

class UIRotateConstant : public Component {
 public:
  Ref<RectTransform> rectTransform;
  float speed = 10;  // degrees per second

  // A missing rectangle is reported once, here; the frames then leave it alone.
  void Start() override;
  void Update() override;
};

}  // namespace denim
