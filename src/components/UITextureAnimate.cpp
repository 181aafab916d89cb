/*
 * Each activation or StartEffect launches its own run of one sequence, and the runs share the
 * image and `currentNumber`.
 */
#include "components/UITextureAnimate.h"

#include "platform/ContentError.h"
#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void UITextureAnimate::OnEnable() {
  StartSequence(AnimatTxture());
}

void UITextureAnimate::StartEffect() {
  StartSequence(AnimatTxture());
}

// Apply, then advance: one sprite a frame, whatever the frame time.
Sequence UITextureAnimate::AnimatTxture() {
  // Also guards the two modulos below against division by zero.
  if (sprites.empty()) throw ContentError("UITextureAnimate has no sprites");
  for (float clock = 0; clock < duration;) {
    Image* img = image.Live();
    // Wrapped again in case the list has shrunk: index 7 of 5 sprites shows sprite 2.
    img->sprite = sprites[static_cast<size_t>(currentNumber) % sprites.size()];
    currentNumber = (currentNumber + 1) % static_cast<int>(sprites.size());
    img->color = Blend(Color::White(), Color(1, 1, 1, 0), Fraction(clock, duration));
    clock += Time::deltaTime();
    co_await NextFrame{};
  }
  gameObject()->SetActive(false);
}

}  // namespace denim
