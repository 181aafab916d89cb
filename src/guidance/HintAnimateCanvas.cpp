#include "guidance/HintAnimateCanvas.h"

#include "platform/ContentError.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/CanvasGroup.h"

namespace denim {

void HintAnimateCanvas::OnEnable() {
  if (startAutamticly) StartAnimation();
}

void HintAnimateCanvas::StartAnimation() {
  if (!canvasGroup) throw ContentError("HintAnimateCanvas has no canvasGroup");
  StartSequence(AnimateCanvasUI());
}

// Apply-then-advance, and each loop runs while time is at most its length: a frame as long as
// a half-blink shows the start value once and ends it.
Sequence HintAnimateCanvas::AnimateCanvasUI() {
  for (int tries = 0; tries < flashsCount; ++tries) {
    for (float time = 0; time <= flashTime; time += Time::deltaTime()) {
      canvasGroup.Live()->alpha = Blend(1.0f, 0.6f, Fraction(time, flashTime));
      co_await NextFrame{};
    }
    for (float time = 0; time <= flashTime; time += Time::deltaTime()) {
      canvasGroup.Live()->alpha = Blend(0.6f, 1.0f, Fraction(time, flashTime));
      co_await NextFrame{};
    }
  }
  for (float time = 0; time <= 0.6f; time += Time::deltaTime()) {
    canvasGroup.Live()->alpha = Blend(1.0f, 0.0f, time / 0.6f);
    co_await NextFrame{};
  }
  canvasGroup.Live()->alpha = 0;
  if (transform()->ChildCount() == 0) co_return;
  Transform* child = transform()->GetChild(0);
  child->localScale = Vec3(1, 1, 1);
  if (auto* rect = child->gameObject()->GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(Vec2(25, -50));
  }
}

}  // namespace denim
