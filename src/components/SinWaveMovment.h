// A vertical drift: every frame the object moves up by sin(game time x speed) x magnitude.
// The offset adds up frame by frame, so the swing's size depends on the frame rate.
#pragma once

#include "platform/Component.h"

namespace denim {

class SinWaveMovment : public Component {
 public:
  float magnitude = 0.15f;  // world units per frame at the sine's peak
  float speed = 1;          // radians per second; drawn in 0.6..1.1 before the first frame

  void Start() override;
  void Update() override;
};

}  // namespace denim
