// A world-space sprite: a quad in the object's xy plane sized by the sprite's pixels per unit,
// drawn in the transparent pass (sprites have soft edges).
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UiDrawList.h"

namespace denim {

class SpriteRenderer : public Component {
 public:
  SpritePtr sprite;  // none: nothing drawn
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  int sortingOrder = 0;  // higher draws later among sprites at one depth

  // Six world-space vertices (two triangles) of the quad; false when there is nothing to draw.
  bool BuildQuad(UiVertex out[6]) const;
};

}  // namespace denim
