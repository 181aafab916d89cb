// Turns its object to face the main camera every frame, after all per-frame work, with the
// world up as its up hint.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class BillBoard : public Component {
 public:
  Ref<Transform> mainCAmera;  // the main camera's transform, taken before the first frame

  // No main camera is reported once, here; the frames then leave the object alone.
  void Start() override;
  void LateUpdate() override;
};

}  // namespace denim
