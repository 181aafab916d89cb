#include "components/UIExpand.h"

#include "platform/World.h"

namespace denim {

void UIExpand::OnEnable() {
  delayWait = Seconds{delay};
  StartSequence(StartResize());
}

Sequence UIExpand::StartResize() {
  // Taken anew at each activation: a grow cut short becomes the next rest scale.
  const Vec3 rest = transform()->localScale;
  for (;;) {
    for (float clock = 0; clock < duration;) {
      clock += Time::deltaTime();
      transform()->localScale = Blend(rest, toSize, Fraction(clock, duration));
      co_await NextFrame{};
    }
    for (float clock = 0; clock < duration;) {
      clock += Time::deltaTime();
      transform()->localScale = Blend(toSize, rest, Fraction(clock, duration));
      co_await NextFrame{};
    }
    co_await delayWait;
  }
}

}  // namespace denim
