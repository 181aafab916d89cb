// A UI image: a sprite (or plain colour) over the element's rectangle, whole, nine-sliced or
// filled to `fillAmount`.
#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace denim {

class Image : public Graphic {
 public:
  SpritePtr sprite;  // none: a plain coloured rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // see UiGeometry.h
  bool fillClockwise = true;
  float fillAmount = 1;         // 0..1, filled images only
  bool preserveAspect = false;  // simple and filled: fit the sprite's aspect inside the rect
  float borderScale = 1;        // sliced: UI units per border pixel

  // Sizes the rectangle to the sprite's pixel size (in UI units).
  void SetNativeSize();

  void Populate(std::vector<UiGeomVertex>& out, const Texture*& texture,
                float scaleFactor) override;
};

}  // namespace denim
