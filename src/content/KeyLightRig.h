// Keeps the key light over the shoulder of whichever camera renders: its pitch fixed, its yaw
// the camera's plus an offset. The places face different ways (the design position looks
// along -z, the start area and the catwalk along +z), and each wants its faces lit.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class KeyLightRig : public Component {
 public:
  float pitch = 40;      // degrees down
  float yawOffset = 25;  // degrees right of the camera's view

  void LateUpdate() override;
};

}  // namespace denim
