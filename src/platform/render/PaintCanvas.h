// A paintable texture: added to an object at run time, it takes a private writable copy of
// its renderer's main texture; Paint stamps one dab centred on a texture coordinate, and only
// the changed rows are uploaded before the next render.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace denim {

enum class BrushShape : uint8_t { Round, Square };

struct Brush {
  Color color = Color::White();
  BrushShape shape = BrushShape::Round;
  float size = 0.05f;     // diameter, as a fraction of the texture's width
  float hardness = 0.6f;  // full strength out to this fraction of the radius, then soft
};

class PaintCanvas : public Component {
 public:
  void Awake() override;

  // Stamps one soft dab of the brush's colour centred on `uv` (0..1, origin bottom-left): each
  // texel's colour moves towards the brush's by the dab's cover (times the brush's alpha) and
  // its alpha stays, so paint never spills past a picture's outline and clear texels stay
  // clear. A dab over the texture's edge paints only what lies inside. Marks
  // the rows it touched, so the next render uploads only those. False when nothing was
  // painted (no texture, a coordinate that is not a number, a dab wholly outside).
  bool Paint(const Brush& brush, Vec2 uv);
  Texture* PaintTexture() const { return texture_.get(); }

 private:
  TexturePtr texture_;
  std::vector<float> columns_;  // a dab's per-column terms, kept to spare an allocation a dab
};

}  // namespace denim
