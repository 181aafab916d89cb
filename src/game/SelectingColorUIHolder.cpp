/*
 * Moves the marker sideways only, by writing back the y it already has.
 */
#include "game/SelectingColorUIHolder.h"

#include "platform/RectTransform.h"

namespace denim {

void SelectingColorUIHolder::OnColorButtonPressed(float xpos) {
  RectTransform* marker = selectIndicator.Live();
  marker->SetAnchoredPosition(Vec2(xpos, marker->anchoredPosition.y));
}

}  // namespace denim
