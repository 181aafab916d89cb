/*
 * Blends an image's colour to a second colour and back in one sequence of two timed halves. The
 * two public calls differ only in the colour pair they pass, and both reset the shared clock
 * first.
 */
#include "components/DamageImageEffect.h"

#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void DamageImageEffect::Start() {
  if (!myimage) myimage = GetComponent<Image>();
}

void DamageImageEffect::DamageEffect() {
  currentTime = 0;
  StartSequence(TakeDamageEffect(colorTranspaarent, myColor));
}

void DamageImageEffect::GoldEffect() {
  currentTime = 0;
  StartSequence(TakeDamageEffect(colorTranspaarent2, myColor2));
}

// Apply, then advance: the first frame shows `first` exactly.
Sequence DamageImageEffect::TakeDamageEffect(Color first, Color second) {
  while (currentTime < duration) {
    myimage.Live()->color = Blend(first, second, Fraction(currentTime, duration));
    currentTime += Time::deltaTime();
    co_await NextFrame{};
  }
  // The first half ends with the clock at or past the duration, so without this reset the way back
  // would be skipped.
  currentTime = 0;
  while (currentTime < duration) {
    myimage.Live()->color = Blend(second, first, Fraction(currentTime, duration));
    currentTime += Time::deltaTime();
    co_await NextFrame{};
  }
}

}  // namespace denim
