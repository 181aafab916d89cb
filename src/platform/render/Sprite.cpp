/*
 * Maps a sprite's pixel rectangle to texture coordinates and answers which texels of a sliced
 * sprite are known to be solid. Without a texture the coordinates span the full 0..1 range.
 */
#include "platform/render/Sprite.h"

namespace denim {

Vec2 Sprite::UvMin() const {
  if (!texture) return {0, 0};
  return {rect.x / texture->width(), rect.y / texture->height()};
}

Vec2 Sprite::UvMax() const {
  if (!texture) return {1, 1};
  return {(rect.x + rect.z) / texture->width(), (rect.y + rect.w) / texture->height()};
}

bool Sprite::PromisesSolid(int x, int y) const {
  const float w = rect.z, h = rect.w;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (!opaqueCentre || fx < 0 || fy < 0 || fx >= w || fy >= h) return false;
  // The middle band of each axis, one texel wider on both sides.
  const bool midX = fx >= border.x - 1 && fx < w - border.z + 1;
  // With h = 30 and borders of 8, rows 7 to 22 pass, one more on each side than the middle's 8 to
  // 21.
  const bool midY = fy >= border.y - 1 && fy < h - border.w + 1;
  // Past the inset of the border it lies in.
  auto pastInset = [](float at, float size, float low, float high) {
    // The nearer half picks the inset. For size 10, low 2 and high 0, position 1 fails, 2 to 4
    // pass and 5 onward fail.
    return at < size * 0.5f ? low > 0 && at >= low : high > 0 && at < size - high;
  };
  if (midX && midY) return true;
  if (midY) return pastInset(fx, w, solidInset.x, solidInset.z);
  if (midX) return pastInset(fy, h, solidInset.y, solidInset.w);
  return false;
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, const std::string& name) {
  auto s = std::make_shared<Sprite>();
  s->name = name.empty() && texture ? texture->name : name;
  if (texture) {
    s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  }
  // Moved last, because the name and rectangle above still read from it.
  s->texture = std::move(texture);
  return s;
}

}  // namespace denim
