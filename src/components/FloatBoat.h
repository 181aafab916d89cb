// Buoyancy: while its rigid body is below the float line (`waterLevel` + `floatHeight`), every
// physics step pushes it up with a force that grows with depth, damped by its vertical speed.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Rigidbody;

class FloatBoat : public Component {
 public:
  Ref<Rigidbody> rg;
  float waterLevel = 1;      // world y
  float floatHeight = 0.5f;  // world units above the water where the push ends
  float bounceDamp = 0.05f;
  Vec2 randomRange{0, 0};  // jitter added to the factor: minimum, maximum
  float forceFactor = 0;   // the last computed factor: 1 at the water line, 0 at the float line

  // A missing body is reported once, here; the steps then leave it alone.
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace denim
