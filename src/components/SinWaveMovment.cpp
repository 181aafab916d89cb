/*
 * Draws a speed in Start, so objects sharing the game clock drift out of step, and adds a sine
 * offset to the current position every frame.
 */
#include "components/SinWaveMovment.h"

#include <cmath>

#include "platform/Random.h"
#include "platform/World.h"

namespace denim {

void SinWaveMovment::Start() {
  speed = Random::Range(0.6f, 1.1f);
}

void SinWaveMovment::Update() {
  const float up = std::sin(Time::time() * speed) * magnitude;
  transform()->SetPosition(transform()->Position() + Vec3(0, 1, 0) * up);
}

}  // namespace denim
