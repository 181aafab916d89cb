// A material: colour, main texture and its offset/scale, and how it blends. Shared between
// renderers through shared_ptr; a renderer that needs its own copy clones it.
#pragma once

#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace denim {

enum class BlendMode : uint8_t { Opaque, Transparent, Additive };

struct Material {
  std::string name;
  Color color = Color::White();
  TexturePtr mainTexture;  // none: plain colour
  Vec2 mainTextureOffset{0, 0};
  Vec2 mainTextureScale{1, 1};
  BlendMode blend = BlendMode::Opaque;
  bool lit = true;  // lit by the key light and ambient, else flat colour
  // Lit at the corners and blended across, at a fraction of the per-pixel cost: for large
  // smooth surfaces whose light changes slowly (a backdrop). Flat-faced meshes always are.
  bool lightPerVertex = false;
  int renderQueue = 0;  // later queues draw later within their pass
  // Opaque closed meshes: faces turned away from the camera are not drawn (half the fill).
  bool cullBack = false;
  // The farthest thing in view (a studio backdrop, one surface without holes): drawn before
  // the other opaque meshes, without the depth test and writing no depth, so what stands
  // before it covers it. When such meshes fill the whole view the frame skips its colour clear.
  bool background = false;
  // Pulls the faces towards the camera in the depth test by this many depth units, so a decal
  // drawn on the surface it was cut from wins at any distance. 0: none.
  float depthBias = 0;

  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace denim
