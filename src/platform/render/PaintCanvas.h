// A paintable texture: added to an object at run time, it takes a private writable copy of
// its renderer's main texture; Paint stamps one dab centred on a texture coordinate, and only
// the changed rows are uploaded before the next render.
#pragma once

#include <array>
#include <cstdint>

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

  // Stamps one soft dab of the brush's colour centred on `uv` (0..1, origin bottom-left),
  // blended source-over; a dab over the texture's edge paints only what lies inside. Marks
  // the rows it touched, so the next render uploads only those. False when nothing was
  // painted (no texture, a coordinate that is not a number, a dab wholly outside).
  bool Paint(const Brush& brush, Vec2 uv);
  Texture* PaintTexture() const { return texture_.get(); }

  static constexpr int kCoverageSteps = 255;

 private:
  // The brush's coverage by squared distance from the dab's centre, 0..255, made again only
  // when the brush's alpha or hardness changed.
  const uint8_t* CoverageTable(const Brush& brush);

  TexturePtr texture_;
  std::array<uint8_t, kCoverageSteps + 1> lut_{};
  float lutAlpha_ = -1;
  float lutCore_ = -1;
};

}  // namespace denim
