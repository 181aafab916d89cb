#include "platform/render/PaintCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

namespace {
constexpr int kBlankSize = 256;  // a renderer without a texture paints on a blank one

Material* OwnMaterialOf(SceneObject* o) {
  if (auto* s = o->GetComponent<SkinnedMeshRenderer>()) return &s->OwnMaterial();
  if (auto* m = o->GetComponent<MeshRenderer>()) return &m->OwnMaterial();
  return nullptr;
}
}  // namespace

void PaintCanvas::Awake() {
  Material* material = OwnMaterialOf(gameObject());
  if (!material) throw ContentError(gameObject()->name + " has no renderer to paint on");
  if (material->mainTexture) {
    texture_ = material->mainTexture->Clone();
  } else {
    texture_ = std::make_shared<Texture>(kBlankSize, kBlankSize);
    texture_->Fill(Color::White());
  }
  texture_->name = gameObject()->name + " paint";
  material->mainTexture = texture_;
}

namespace {
// How much of the dab covers a pixel at distance d from its centre (1 = the rim): full inside
// the hard core, then a smooth fall to nothing at the rim.
inline float Coverage(float d, float core, float invRim) {
  const float f = std::clamp((1.0f - d) * invRim, 0.0f, 1.0f);
  return d <= core ? 1.0f : f * f * (3.0f - 2.0f * f);
}

// Source-over one row span [x0, x1] of RGBA8 pixels; `cover(x)` gives the dab's coverage.
template <int Bpp, typename Cover>
void BlendSpan(uint8_t* row, int x0, int x1, const float src[4], Cover cover) {
  for (int x = x0; x <= x1; ++x) {
    uint8_t* p = row + x * Bpp;
    const float as = src[3] * cover(x);
    if (as <= 0) continue;
    const float ad = Bpp == 4 ? p[3] * (1.0f / 255) : 1.0f;
    const float keep = ad * (1 - as);
    const float ao = as + keep;
    const float k = 1.0f / ao;
    for (int c = 0; c < 3; ++c) {
      p[c] = static_cast<uint8_t>((src[c] * as + p[c] * keep) * k + 0.5f);
    }
    if (Bpp == 4) p[3] = static_cast<uint8_t>(ao * 255 + 0.5f);
  }
}
}  // namespace

bool PaintCanvas::Paint(const Brush& brush, Vec2 uv) {
  if (!texture_ || !std::isfinite(uv.x) || !std::isfinite(uv.y)) return false;
  Texture& t = *texture_;
  const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
  const float radius = std::max(0.5f, brush.size * w * 0.5f);
  const float cx = uv.x * w, cy = uv.y * h;
  // Clipped to the texture: a dab over an edge paints only what lies inside.
  const float fx0 = std::max(0.0f, std::floor(cx - radius));
  const float fx1 = std::min(w - 1, std::ceil(cx + radius));
  const float fy0 = std::max(0.0f, std::floor(cy - radius));
  const float fy1 = std::min(h - 1, std::ceil(cy + radius));
  if (fx0 > fx1 || fy0 > fy1) return false;
  const int x0 = static_cast<int>(fx0), x1 = static_cast<int>(fx1);
  const int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);
  const Color b = brush.color;
  const float src[4] = {Clamp01(b.r) * 255, Clamp01(b.g) * 255, Clamp01(b.b) * 255, Clamp01(b.a)};
  const float core = std::clamp(brush.hardness, 0.0f, 1.0f);
  const float invRim = 1.0f / std::max(1e-3f, 1 - core);
  const float invR = 1.0f / radius;
  const bool rgba = t.format() == TextureFormat::RGBA8;
  for (int y = y0; y <= y1; ++y) {
    const float dy = (static_cast<float>(y) + 0.5f - cy) * invR;
    if (std::abs(dy) > 1) continue;
    int sx0 = x0, sx1 = x1;
    if (brush.shape == BrushShape::Round) {
      // Only the pixels of this row inside the circle.
      const float half = std::sqrt(1 - dy * dy) * radius;
      const float a = std::max(fx0, std::ceil(cx - half - 0.5f));
      const float b = std::min(fx1, std::floor(cx + half - 0.5f));
      if (!(a <= b)) continue;
      sx0 = static_cast<int>(a);
      sx1 = static_cast<int>(b);
    }
    if (sx0 > sx1) continue;
    const float dy2 = dy * dy, ady = std::abs(dy);
    auto round = [&](int x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) * invR;
      return Coverage(std::sqrt(dx * dx + dy2), core, invRim);
    };
    auto square = [&](int x) {
      const float dx = std::abs((static_cast<float>(x) + 0.5f - cx) * invR);
      return Coverage(std::max(dx, ady), core, invRim);
    };
    uint8_t* row = t.Row(y);
    if (brush.shape == BrushShape::Round) {
      rgba ? BlendSpan<4>(row, sx0, sx1, src, round) : BlendSpan<3>(row, sx0, sx1, src, round);
    } else {
      rgba ? BlendSpan<4>(row, sx0, sx1, src, square) : BlendSpan<3>(row, sx0, sx1, src, square);
    }
  }
  t.MarkRowsDirty(y0, y1);
  return true;
}

}  // namespace denim
