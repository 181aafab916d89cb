// A sprite: a rectangle of a texture, with a pivot, shared by the UI and world sprites.
#pragma once

#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace denim {

struct Sprite {
  std::string name;
  TexturePtr texture;
  // Pixel rectangle in the texture: x, y (bottom-left), width, height.
  Vec4 rect{0, 0, 0, 0};
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  // Nine-patch border in texture pixels: left, bottom, right, top (sliced UI images).
  Vec4 border{0, 0, 0, 0};
  // Where a sliced image's texels are opaque white, so that it can draw those parts as plain
  // colour, without texture or blending. The middle patch:
  bool opaqueCentre = false;
  // With an opaque middle: every texel of the edge patches at least this far in from the outer
  // edge (sprite pixels; left, bottom, right, top). 0: none.
  Vec4 solidInset{0, 0, 0, 0};

  Vec2 Size() const { return {rect.z, rect.w}; }
  // Whether the texel at (x, y), counted from the rectangle's bottom-left, is one of those the
  // fields above say are opaque white, for a sliced image. That takes in the first texel into
  // each corner patch from the edges and the middle, which their reads reach.
  bool PromisesSolid(int x, int y) const;
  // Texture coordinates of the rectangle's corners.
  Vec2 UvMin() const;
  Vec2 UvMax() const;

  // A sprite covering a whole texture.
  static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, const std::string& name = "");
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace denim
