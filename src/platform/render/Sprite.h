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
  // The middle patch is opaque white: sliced images draw it as plain colour, without blending.
  bool opaqueCentre = false;

  Vec2 Size() const { return {rect.z, rect.w}; }
  // Texture coordinates of the rectangle's corners.
  Vec2 UvMin() const;
  Vec2 UvMax() const;

  // A sprite covering a whole texture.
  static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, const std::string& name = "");
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace denim
