/*
 * Scales an image between normal and enlarged size, once as an introduction and then at each
 * press. Both entry points refuse to start while `isAnimating` is set, so two sequences do not
 * fight over the scale. Start must have fetched `rectTransform` first.
 */
#include "ui/RefrenceImage.h"

#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {

void RefrenceImage::Start() {
  rectTransform = GetComponent<RectTransform>();
}

void RefrenceImage::SetImageValue(SpritePtr value) {
  refImage->sprite = std::move(value);
}

void RefrenceImage::SetStartScale() {
  if (isAnimating) return;
  const float m = scaleMultiplier;
  StartSequence(StartStartScaleAnim(Vec3(m), Vec3(1)));
}

void RefrenceImage::OnImagePressed() {
  if (isAnimating) return;
  const Vec3 big(scaleMultiplier);
  if (isBig) {
    // Flipped at the start; presses during the animation are dropped, so the flag matches the size
    // it ends at.
    isBig = false;
    StartSequence(ScaleAnim(big, Vec3(1)));
  } else {
    isBig = true;
    StartSequence(ScaleAnim(Vec3(1), big));
  }
}

void RefrenceImage::SetScale(Vec3 scale) {
  rectTransform->transform()->localScale = scale;
}

Sequence RefrenceImage::StartStartScaleAnim(Vec3 large, Vec3 small) {
  isAnimating = true;
  float time = 0;
  co_await Seconds{0.5f};
  while (time < 0.25f) {
    time += Time::deltaTime();
    SetScale(Blend(small, large, 4 * time));
    co_await NextFrame{};
  }
  // The last step can pass 0.25 s, so the exact end size is set here.
  SetScale(large);
  co_await Seconds{1};
  time = 0;
  while (time < 0.25f) {
    time += Time::deltaTime();
    SetScale(Blend(large, small, 4 * time));
    co_await NextFrame{};
  }
  SetScale(small);
  // Presses are ignored for about 2 s in all: 0.5 + 0.25 + 1 + 0.25.
  isAnimating = false;
}

Sequence RefrenceImage::ScaleAnim(Vec3 from, Vec3 to) {
  isAnimating = true;
  float time = 0;
  while (time < 0.25f) {
    time += Time::deltaTime();
    SetScale(Blend(from, to, 4 * time));
    co_await NextFrame{};
  }
  SetScale(to);
  isAnimating = false;
}

}  // namespace denim
