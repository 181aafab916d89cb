/*
 * Answers a missed drop with a sound, a toast and a picture flying home. FlyBack gives the first
 * two, then hands the flight to Fly, which moves the shared flyer image frame by frame and asks
 * ButtonAt for the target each time.
 */
#include "ui/StickerReturn.h"

#include <algorithm>

#include "audio/AudioManagerMain.h"
#include "platform/RectTransform.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiSystem.h"
#include "ui/Toast.h"

namespace denim {

Ref<StickerReturn> StickerReturn::instance;

void StickerReturn::Awake() {
  RegisterSingleton(instance, this, SingletonRule::KeepFirst);
}

void StickerReturn::FlyBack(int id, Vec2 from) {
  if (AudioManagerMain::instance) AudioManagerMain::instance->Play("nope");
  Toast::Say("Drop stickers on her jeans");
  // An id without a picture ends here, after the sound and toast. The buttons list may still be
  // shorter than stickers, which ButtonAt checks.
  if (!flyer || id < 0 || id >= static_cast<int>(stickers.size())) return;
  flyer->sprite = stickers[static_cast<size_t>(id)];
  StartSequence(Fly(id, from));
}

// The button's centre on screen; the chooser shows again in the frame of the drop, so it is
// laid out from the next frame on.
Vec2 StickerReturn::ButtonAt(int id, Vec2 otherwise) const {
  UiSystem* ui = UiSystem::Current();
  if (!ui || id >= static_cast<int>(buttons.size())) return otherwise;
  const std::optional<Rect> r = ui->ScreenRectOf(buttons[static_cast<size_t>(id)].Get());
  return r ? r->Center() : otherwise;
}

Sequence StickerReturn::Fly(int id, Vec2 from) {
  // Screen pixels per canvas unit; the lower bound keeps the division below away from zero.
  const float units = canvas ? std::max(canvas->scaleFactor(), 1e-6f) : 1.0f;
  RectTransform* r = flyer->rectTransform();
  flyer->gameObject()->SetActive(true);
  for (float clock = 0; clock < seconds;) {
    const float f = std::clamp(clock / seconds, 0.0f, 1.0f);
    // Fast at first, slow at the end: at half the time (f = 0.5) the picture is 1 - 0.25 = 0.75 of
    // the way, at scale 0.775.
    const float eased = 1 - (1 - f) * (1 - f);
    const Vec2 at = from + (ButtonAt(id, from) - from) * eased;
    r->SetAnchoredPosition(at / units);
    r->transform()->localScale = Vec3(1 - 0.45f * f, 1 - 0.45f * f, 1);
    co_await NextFrame{};
    clock += Time::deltaTime();
  }
  flyer->gameObject()->SetActive(false);
}

}  // namespace denim
