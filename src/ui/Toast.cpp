/*
 * Shows one card of text and fades it with the flash colour. Say and Dismiss go through the
 * registered instance and do nothing without one; Show restarts the card, and LateUpdate copies
 * the flash's alpha to the group until it reaches 0.
 */
#include "ui/Toast.h"

#include "platform/SceneObject.h"
#include "platform/Singleton.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace denim {

Ref<Toast> Toast::instance;

void Toast::Awake() {
  RegisterSingleton(instance, this, SingletonRule::KeepFirst);
}

void Toast::Say(const std::string& text) {
  if (Toast* t = instance.Get()) t->Show(text);
}

void Toast::Dismiss() {
  Toast* t = instance.Get();
  if (t && t->card) t->card->SetActive(false);
}

void Toast::Show(const std::string& text) {
  label->SetText(text);
  // Clears the zero alpha left by the last fade, which LateUpdate would take as finished and hide
  // the card.
  flash->color = Color::White();
  group->alpha = 1;
  // Off and on again: the flash plays from its start at every activation.
  card->SetActive(false);
  card->SetActive(true);
}

void Toast::LateUpdate() {
  if (!card || !card->activeSelf() || !flash || !group) return;
  group->alpha = flash->color.a;
  if (flash->color.a <= 0) card->SetActive(false);
}

}  // namespace denim
