/*
 * Plays one fixed motion as a sequence begun on every enable, moving this object's rectangle while
 * fading and scaling the image in targetImgRect. Each loop adds the frame time before applying it,
 * then waits a frame.
 */
#include "guidance/SecondHintImage.h"

#include "platform/ContentError.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void SecondHintImage::OnEnable() {
  StartSequence(MoveImageLoop());
}

// Advance-then-apply; loops run while time is below their length.
Sequence SecondHintImage::MoveImageLoop() {
  auto* rect = GetComponent<RectTransform>();
  if (!rect) throw ContentError("SecondHintImage has no RectTransform");
  const Vec2 startPos(-175, -500);
  const Vec2 endPos(175, -500);
  // Placed before the fade, so the hand does not appear where it last stood.
  rect->SetAnchoredPosition(startPos);
  float time = 0;
  while (time < 0.3f) {
    time += Time::deltaTime();
    Image* hand = targetImgRect.Live();
    hand->color = Blend(Color::Clear(), Color::White(), time / 0.3f);
    hand->transform()->localScale = Blend(Vec3(0.5f), Vec3(1), time / 0.3f);
    co_await NextFrame{};
  }
  while (counts < 3) {
    for (time = 0; time < 1;) {
      time += Time::deltaTime();
      // Travels 350 units in a second: at 0.25 s x is -87.5.
      rect->SetAnchoredPosition(Blend(startPos, endPos, time));
      co_await NextFrame{};
    }
    for (time = 0; time < 1;) {
      time += Time::deltaTime();
      rect->SetAnchoredPosition(Blend(endPos, startPos, time));
      co_await NextFrame{};
    }
    // One count covers a swing to the right and the way back.
    counts += 1;
  }
  for (time = 0; time < 0.3f;) {
    time += Time::deltaTime();
    targetImgRect.Live()->color = Blend(Color::White(), Color::Clear(), time / 0.3f);
    co_await NextFrame{};
  }
  gameObject()->SetActive(false);
}

}  // namespace denim
