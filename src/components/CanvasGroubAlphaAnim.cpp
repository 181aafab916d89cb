/*
 * Drives a canvas group's alpha through sequences that write it once per frame, started by
 * activation and by the two fade calls. OnEnable finds the group the sequences need and throws
 * without one, before any fade starts.
 */
#include "components/CanvasGroubAlphaAnim.h"

#include "platform/ContentError.h"
#include "platform/World.h"
#include "platform/ui/CanvasGroup.h"

namespace denim {

void CanvasGroubAlphaAnim::OnEnable() {
  if (!canvasGroup) canvasGroup = GetComponent<CanvasGroup>();
  if (!canvasGroup) throw ContentError("CanvasGroubAlphaAnim has no canvasGroup");
  StartSequence(AlphaFade(0, 1));
}

void CanvasGroubAlphaAnim::FadeIn() {
  StartSequence(AlphaFade(0, 1));
}

void CanvasGroubAlphaAnim::FadeOut(bool disappear) {
  StartSequence(disappear ? AlphaFadeDisappear(1, 0) : AlphaFade(1, 0));
}

// Runs while the clock is at most the length, so even a fade of 0 s takes one frame.
Sequence CanvasGroubAlphaAnim::AlphaFade(float from, float to) {
  for (float clock = 0; clock <= timeAll;) {
    clock += Time::unscaledDeltaTime();
    canvasGroup.Live()->alpha = Blend(from, to, Fraction(clock, timeAll));
    co_await NextFrame{};
  }
  // With timeAll 0.5 and frames of 0.2 s the clock reads 0.2, 0.4, 0.6; the loop then ends and
  // this sets the exact end value a frame later.
  canvasGroup.Live()->alpha = to;
}

Sequence CanvasGroubAlphaAnim::AlphaFadeDisappear(float from, float to) {
  for (float clock = 0; clock <= timeAll;) {
    clock += Time::unscaledDeltaTime();
    canvasGroup.Live()->alpha = Blend(from, to, Fraction(clock, timeAll));
    co_await NextFrame{};
  }
  canvasGroup.Live()->alpha = to;
  // Comes after the last alpha write; the next activation fades in from 0 again through OnEnable.
  gameObject()->SetActive(false);
}

}  // namespace denim
