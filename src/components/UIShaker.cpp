/*
 * Plays the rock as one looping sequence of three legs, lasting a quarter, a half and a quarter of
 * `duration`, whose handle StartEffect keeps so that PauseEffect can stop it.
 */
#include "components/UIShaker.h"

#include "platform/World.h"

namespace denim {

void UIShaker::OnEnable() {
  // Built from `delay` here, so a new `delay` counts from the next activation.
  delayWait = RealSeconds{delay};
  if (startAutomaticly) StartEffect();
}

void UIShaker::StartEffect() {
  effectCorotine = StartSequence(StartRotate());
}

void UIShaker::PauseEffect() {
  if (effectCorotine.IsValid()) StopSequence(effectCorotine);
  // The identity rotation: a rock stopped midway leaves no tilt, but any x and y rotation is
  // cleared too.
  transform()->localRotation = Quat(1, 0, 0, 0);
}

// Keeps the rotation about x and y.
void UIShaker::SetAngle(float degrees) {
  Vec3 e = transform()->LocalEulerAngles();
  e.z = degrees;
  transform()->SetLocalEulerAngles(e);
}

Sequence UIShaker::StartRotate() {
  for (;;) {
    const float quarter = duration * 0.25f;
    // With `duration` 2 the legs take 0.5, 1 and 0.5 seconds; with 0 they are skipped and the loop
    // just waits.
    for (float clock = 0; clock < quarter;) {
      clock += Time::unscaledDeltaTime();
      SetAngle(Blend(0.0f, fromAngle, Fraction(clock, quarter)));
      co_await NextFrame{};
    }
    const float half = duration * 0.5f;
    for (float clock = 0; clock < half;) {
      clock += Time::unscaledDeltaTime();
      SetAngle(Blend(fromAngle, toAngle, Fraction(clock, half)));
      co_await NextFrame{};
    }
    for (float clock = 0; clock < quarter;) {
      clock += Time::unscaledDeltaTime();
      SetAngle(Blend(toAngle, 0.0f, Fraction(clock, quarter)));
      co_await NextFrame{};
    }
    co_await delayWait;
  }
}

}  // namespace denim
