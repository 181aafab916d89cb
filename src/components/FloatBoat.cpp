/*
 * Turns the body's height into a push against gravity in each physics step, with none at or above
 * the float line.
 */
#include "components/FloatBoat.h"

#include "platform/ContentError.h"
#include "platform/Random.h"
#include "platform/physics/Rigidbody.h"

namespace denim {

void FloatBoat::Start() {
  if (!rg) throw ContentError("FloatBoat has no rigid body");
}

void FloatBoat::FixedUpdate() {
  Rigidbody* body = rg.Get();
  if (!body) return;
  // With waterLevel 1 and floatHeight 0.5, a y of 1.25 gives 0.5 and a y of 0.5 gives 2.
  forceFactor = 1 - (body->transform()->Position().y - waterLevel) / floatHeight;
  if (forceFactor <= 0) return;
  const float f =
      forceFactor - body->velocity.y * bounceDamp + Random::Range(randomRange.x, randomRange.y);
  body->AddForce(-Rigidbody::gravity * f, ForceMode::Force);
}

}  // namespace denim
