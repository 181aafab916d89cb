/*
 * Turns an image's rectangle, sprite and fill settings into triangles, choosing the geometry
 * builder by type. Without a RectTransform, Populate leaves both outputs untouched; without a
 * sprite it uses the full 0..1 UV range and no texture.
 */
#include "platform/ui/Image.h"

#include "platform/RectTransform.h"

namespace denim {

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  rt->SetSize(sprite->Size());
}

void Image::Populate(std::vector<UiGeomVertex>& out, const Texture*& texture, float) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->LocalRect();
  const Vec2 uvMin = sprite ? sprite->UvMin() : Vec2(0, 0);
  const Vec2 uvMax = sprite ? sprite->UvMax() : Vec2(1, 1);
  texture = sprite && sprite->texture ? sprite->texture.get() : nullptr;
  // Sliced images keep the whole rectangle, since their slices are what adapts to its shape.
  if (preserveAspect && sprite && type != ImageType::Sliced) r = FitAspect(r, sprite->Size());
  switch (type) {
    case ImageType::Simple:
      out = SimpleGeometry(r, uvMin, uvMax);
      return;
    case ImageType::Sliced:
      // Slicing needs the sprite's border and size, so without one a plain quad is drawn.
      if (!sprite) {
        out = SimpleGeometry(r, uvMin, uvMax);
        return;
      }
      out = SlicedGeometry(r, uvMin, uvMax, sprite->border, sprite->Size(), borderScale,
                           sprite->opaqueCentre, sprite->solidInset);
      return;
    case ImageType::Filled:
      out = FilledGeometry(r, uvMin, uvMax, fillMethod, fillOrigin, fillClockwise, fillAmount);
      return;
  }
}

}  // namespace denim
