/*
 * Builds a sprite's quad around its pivot in local units, then moves the corners to world space as
 * two triangles sharing a diagonal.
 */
#include "platform/render/SpriteRenderer.h"

namespace denim {

bool SpriteRenderer::BuildQuad(UiVertex out[6]) const {
  if (!sprite || !sprite->texture || sprite->pixelsPerUnit <= 0) return false;
  const Vec2 size = sprite->Size() / sprite->pixelsPerUnit;
  // A 200x100 pixel sprite at 100 pixels per unit with a centred pivot spans (-1, -0.5) to (1,
  // 0.5).
  const Vec2 lo = -sprite->pivot * size;
  const Vec2 hi = lo + size;
  Vec2 uvMin = sprite->UvMin(), uvMax = sprite->UvMax();
  // Flipping swaps texture coordinates, not corners, so the quad's place and winding stay the
  // same.
  if (flipX) std::swap(uvMin.x, uvMax.x);
  if (flipY) std::swap(uvMin.y, uvMax.y);
  const Mat4 m = transform()->LocalToWorld();
  auto corner = [&](float x, float y, float u, float v) {
    return UiVertex{Vec3(m * Vec4(x, y, 0, 1)), Vec2(u, v), color};
  };
  const UiVertex a = corner(lo.x, lo.y, uvMin.x, uvMin.y);
  const UiVertex b = corner(lo.x, hi.y, uvMin.x, uvMax.y);
  const UiVertex c = corner(hi.x, hi.y, uvMax.x, uvMax.y);
  const UiVertex d = corner(hi.x, lo.y, uvMax.x, uvMin.y);
  out[0] = a;
  out[1] = b;
  out[2] = c;
  out[3] = a;
  out[4] = c;
  out[5] = d;
  return true;
}

}  // namespace denim
