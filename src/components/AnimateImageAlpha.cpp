/*
 * Runs one fade sequence per activation, using unscaled time so that a changed time scale does not
 * affect it.
 */
#include "components/AnimateImageAlpha.h"

#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void AnimateImageAlpha::OnEnable() {
  StartSequence(AnimateImageA());
}

Sequence AnimateImageAlpha::AnimateImageA() {
  for (float clock = 0; clock < timeTo;) {
    // Advancing before blending lets the last pass reach the full colour: clock 0.5 of 0.5.
    clock += Time::unscaledDeltaTime();
    image.Live()->color = Blend(Color::Clear(), Color::White(), Fraction(clock, timeTo));
    co_await NextFrame{};
  }
  for (float clock = 0; clock < timeTo;) {
    clock += Time::unscaledDeltaTime();
    image.Live()->color = Blend(Color::White(), Color::Clear(), Fraction(clock, timeTo));
    co_await NextFrame{};
  }
  gameObject()->SetActive(false);
}

}  // namespace denim
