/*
 * Takes its one colour, buttonColor, both to the swatch at start and to the brush on a press.
 */
#include "game/ColorHolderButton.h"

#include "audio/AudioManagerMain.h"
#include "game/LevelManager.h"
#include "game/SelectingColorUIHolder.h"
#include "platform/ContentError.h"
#include "platform/RectTransform.h"
#include "platform/ui/Image.h"

namespace denim {

void ColorHolderButton::Start() {
  if (transform()->ChildCount() == 0) throw ContentError(gameObject()->name + " has no swatch");
  // The swatch is found by position, so it must stay the first child when the button's hierarchy
  // changes.
  auto* swatch = transform()->GetChild(0)->gameObject()->GetComponent<Image>();
  if (!swatch) throw ContentError(gameObject()->name + "'s first child has no image");
  swatch->color = buttonColor;
}

void ColorHolderButton::OnColorButtonPressed() {
  LevelManager::instance->OnColorButtonPressed(buttonColor);
  auto* rect = gameObject()->GetComponent<RectTransform>();
  if (!rect) throw ContentError(gameObject()->name + " has no UI rectangle");
  // Only x is handed over, so the palette's holder decides the marker's height.
  selectingColorUIHolder->OnColorButtonPressed(rect->anchoredPosition.x);
  AudioManagerMain::instance->Play("pop");
}

}  // namespace denim
