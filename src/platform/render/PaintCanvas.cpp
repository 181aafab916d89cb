#include "platform/render/PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
float Coverage(float d, float core) {
  if (d <= core) return 1.0f;
  const float f = std::clamp((1.0f - d) / std::max(1e-3f, 1 - core), 0.0f, 1.0f);
  return f * f * (3.0f - 2.0f * f);
}

inline uint8_t Mix255(uint32_t d, uint32_t s, uint32_t a) {
  return static_cast<uint8_t>((d * (255 - a) + s * a + 127) / 255);
}

// Source-over of one pixel with coverage `a` (1..255) of the brush colour `s`.
template <int Bpp>
inline void BlendPixel(uint8_t* p, const uint8_t s[3], uint32_t a) {
  if (Bpp == 3 || p[3] == 255) {
    p[0] = Mix255(p[0], s[0], a);
    p[1] = Mix255(p[1], s[1], a);
    p[2] = Mix255(p[2], s[2], a);
    return;
  }
  // Over a see-through pixel the colour is weighted by what each side brings.
  const float as = static_cast<float>(a) * (1.0f / 255);
  const float keep = static_cast<float>(p[3]) * (1.0f / 255) * (1 - as);
  const float ao = as + keep;
  const float k = 1.0f / ao;
  for (int c = 0; c < 3; ++c) {
    p[c] = static_cast<uint8_t>((static_cast<float>(s[c]) * as + p[c] * keep) * k + 0.5f);
  }
  p[3] = static_cast<uint8_t>(ao * 255 + 0.5f);
}

// Two channels at a time in one 32-bit word: the 0x00ff00ff lanes of `d` towards `s` by
// a / 256.
inline uint32_t MixLanes(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t rb = ((d & 0x00ff00ffu) * (256 - a) + (s & 0x00ff00ffu) * a) >> 8;
  const uint32_t ga = ((d >> 8) & 0x00ff00ffu) * (256 - a) + ((s >> 8) & 0x00ff00ffu) * a;
  return (rb & 0x00ff00ffu) | (ga & 0xff00ff00u);
}

// One row of the dab: pixels [x0, x1], with d2(x) the squared distance (0..1 over the dab)
// looked up in `lut`; [core0, core1] is where an opaque brush simply covers.
template <int Bpp>
void DabRow(uint8_t* row, int x0, int x1, int core0, int core1, float fx, float step, float dy2,
            bool square, const uint8_t* lut, const uint8_t src[4]) {
  uint32_t packed;  // the brush colour as an opaque RGBA word, in memory order
  const uint8_t bytes[4] = {src[0], src[1], src[2], 255};
  std::memcpy(&packed, bytes, 4);
  for (int x = x0; x <= x1; ++x) {
    if (x == core0) {
      for (; x <= core1; ++x) std::memcpy(row + x * Bpp, bytes, Bpp);
      if (x > x1) break;
    }
    const float dx = fx + step * static_cast<float>(x - x0);
    const float d2 = square ? std::max(dx * dx, dy2) : dx * dx + dy2;
    const int i = std::min(PaintCanvas::kCoverageSteps,
                           static_cast<int>(d2 * PaintCanvas::kCoverageSteps + 0.5f));
    const uint32_t a = lut[i];
    if (a == 0) continue;
    uint8_t* p = row + x * Bpp;
    if (Bpp == 4 && p[3] == 255) {
      // Over an opaque pixel alpha stays full: a plain mix, two channels a multiply.
      uint32_t d;
      std::memcpy(&d, p, 4);
      d = MixLanes(d, packed, a + (a >> 7));  // 0..255 to 0..256
      std::memcpy(p, &d, 4);
      continue;
    }
    BlendPixel<Bpp>(p, src, a);
  }
}
}  // namespace

const uint8_t* PaintCanvas::CoverageTable(const Brush& brush) {
  const float alpha = Clamp01(brush.color.a), core = std::clamp(brush.hardness, 0.0f, 1.0f);
  if (lutAlpha_ == alpha && lutCore_ == core) return lut_.data();
  lutAlpha_ = alpha;
  lutCore_ = core;
  for (int i = 0; i <= kCoverageSteps; ++i) {
    const float d = std::sqrt(static_cast<float>(i) / kCoverageSteps);
    lut_[static_cast<size_t>(i)] =
        static_cast<uint8_t>(std::lround(alpha * Coverage(d, core) * 255));
  }
  lut_[kCoverageSteps] = 0;  // the rim itself
  return lut_.data();
}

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
  if (!(fx0 <= fx1 && fy0 <= fy1)) return false;
  const int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);
  const Color b = brush.color;
  auto byte = [](float f) { return static_cast<uint8_t>(std::lround(Clamp01(f) * 255)); };
  const uint8_t src[4] = {byte(b.r), byte(b.g), byte(b.b), byte(b.a)};
  const uint8_t* lut = CoverageTable(brush);
  const float core = std::clamp(brush.hardness, 0.0f, 1.0f);
  const bool square = brush.shape == BrushShape::Square;
  const bool opaque = src[3] == 255;
  const float invR = 1.0f / radius;
  const bool rgba = t.format() == TextureFormat::RGBA8;
  for (int y = y0; y <= y1; ++y) {
    const float dy = (static_cast<float>(y) + 0.5f - cy) * invR;
    if (std::abs(dy) > 1) continue;
    // The row's span: the circle's chord (or the square's side), inside the texture.
    const float half = square ? radius : std::sqrt(1 - dy * dy) * radius;
    const float a = std::max(fx0, std::ceil(cx - half - 0.5f));
    const float e = std::min(fx1, std::floor(cx + half - 0.5f));
    if (!(a <= e)) continue;
    // The hard core of an opaque brush needs no blending.
    int core0 = -1, core1 = -2;
    if (opaque && std::abs(dy) < core) {
      const float hc = (square ? core : std::sqrt(core * core - dy * dy)) * radius;
      const float c0 = std::max(a, std::ceil(cx - hc - 0.5f) + 1);
      const float c1 = std::min(e, std::floor(cx + hc - 0.5f) - 1);
      if (c0 <= c1) {
        core0 = static_cast<int>(c0);
        core1 = static_cast<int>(c1);
      }
    }
    const int sx0 = static_cast<int>(a), sx1 = static_cast<int>(e);
    const float fx = (a + 0.5f - cx) * invR;
    uint8_t* row = t.Row(y);
    if (rgba) {
      DabRow<4>(row, sx0, sx1, core0, core1, fx, invR, dy * dy, square, lut, src);
    } else {
      DabRow<3>(row, sx0, sx1, core0, core1, fx, invR, dy * dy, square, lut, src);
    }
  }
  t.MarkRowsDirty(y0, y1);
  return true;
}

}  // namespace denim
