#include "components/AnimateImageAlpha.h"

#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void AnimateImageAlpha::OnEnable() {
  StartSequence(AnimateImageA());
}

// From clear white, not clear black: a blend through black's RGB greys what the image covers
// mid-fade. Only the alpha moves.
Sequence AnimateImageAlpha::AnimateImageA() {
  const Color clearWhite(1, 1, 1, 0);
  for (float clock = 0; clock < timeTo;) {
    clock += Time::unscaledDeltaTime();
    image.Live()->color = Blend(clearWhite, Color::White(), Fraction(clock, timeTo));
    co_await NextFrame{};
  }
  for (float clock = 0; clock < timeTo;) {
    clock += Time::unscaledDeltaTime();
    image.Live()->color = Blend(Color::White(), clearWhite, Fraction(clock, timeTo));
    co_await NextFrame{};
  }
  gameObject()->SetActive(false);
}

}  // namespace denim
