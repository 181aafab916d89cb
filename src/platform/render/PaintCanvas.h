// A paintable texture: added to an object at run time, it takes a private writable copy of
// its renderer's main texture; Paint stamps one dab centred on a texture coordinate, and only
// the changed rows are uploaded before the next render.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/Texture.h"

namespace denim {

enum class BrushShape : uint8_t { Round, Square };

struct Brush {
  Color color = Color::White();
  BrushShape shape = BrushShape::Round;
  float size = 0.05f;      // diameter, as a fraction of the texture's width
  float hardness = 0.6f;   // 1: a hard edge; 0: soft all the way to the rim
};

class PaintCanvas : public Component {
 public:
  void Awake() override;

  // Stamps one dab; false when there is nothing to paint on.
  bool Paint(const Brush& brush, Vec2 uv);
  Texture* PaintTexture() const { return texture_.get(); }

 private:
  TexturePtr texture_;
};

}  // namespace denim
