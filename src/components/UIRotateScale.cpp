#include "components/UIRotateScale.h"

#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void UIRotateScale::StartEffect() {
  effectCorotine = StartSequence(AnimatTxture());
}

void UIRotateScale::PauseEffect() {
  if (effectCorotine.IsValid()) StopSequence(effectCorotine);
}

// Apply, then advance. The spin speed falls from duration x 500 degrees per second to 0, so the
// image turns about duration^2 x 250 degrees in all.
Sequence UIRotateScale::AnimatTxture() {
  for (float clock = 0; clock < duration;) {
    Transform* t = image.Live()->transform();
    const float degrees = Time::deltaTime() * (duration - clock) * 500;
    t->localRotation = t->localRotation * glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1));
    t->localScale = Blend(Vec3(0), Vec3(1), Fraction(clock, duration));
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
}

}  // namespace denim
