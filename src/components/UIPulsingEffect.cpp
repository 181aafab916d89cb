/*
 * Runs the scale pulse as one endless sequence and keeps its handle so that PauseEffect can stop
 * it. Disabling pauses it too, and the next activation restarts it only if startAutomaticly is
 * set; otherwise StartEffect has to be called.
 */
#include "components/UIPulsingEffect.h"

#include "platform/World.h"

namespace denim {

void UIPulsingEffect::OnEnable() {
  delayWait = Seconds{delay};
  if (startAutomaticly) StartEffect();
}

void UIPulsingEffect::StartEffect() {
  effectCorotine = StartSequence(StartRotate());
}

void UIPulsingEffect::PauseEffect() {
  // OnDisable also comes here when no pulse was ever started, hence the check.
  if (effectCorotine.IsValid()) StopSequence(effectCorotine);
  transform()->localRotation = Quat(1, 0, 0, 0);
}

void UIPulsingEffect::ChangeDuration(float newDuration, float newDelay) {
  duration = newDuration;
  delay = newDelay;
}

Sequence UIPulsingEffect::StartRotate() {
  for (;;) {
    // Fixed for the whole pulse, so a multiplier changed midway does not make the scale jump at
    // the turn.
    const Vec3 big = Vec3(1) * scaleMultiplier;
    float half = duration * 0.5f;
    for (float clock = 0; clock < half;) {
      clock += Time::deltaTime();
      transform()->localScale = Blend(Vec3(1), big, Fraction(clock, half));
      co_await NextFrame{};
    }
    half = duration * 0.5f;
    for (float clock = 0; clock < half;) {
      clock += Time::deltaTime();
      transform()->localScale = Blend(big, Vec3(1), Fraction(clock, half));
      co_await NextFrame{};
    }
    co_await delayWait;
  }
}

}  // namespace denim
