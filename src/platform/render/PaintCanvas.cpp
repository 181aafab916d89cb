#include "platform/render/PaintCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr int kBlock = 8;  // pixels worked on together, so the compiler can use vector lanes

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

// What one row of a dab needs: where its pixels lie from the centre, and the brush.
struct DabLine {
  float fx;    // x distance of the first pixel from the centre, in radii
  float step;  // one pixel, in radii
  float dy2;   // the row's squared y distance, in radii
  bool square;
  float core2;   // squared radius of the full-strength core
  float invRim;  // 1 / (1 - core2)
  float alpha;   // the brush's, times 255
  uint8_t src[4];
  uint8_t pattern[kBlock * 4];  // the brush colour repeated, alpha full
};

// Coverage (0..255) of pixels first..first+kBlock-1 of the row: full inside the core, then a
// smooth fall over the squared distance to nothing at the rim.
template <bool Square>
inline void BlockCoverage(const DabLine& l, int first, uint16_t out[kBlock]) {
  for (int k = 0; k < kBlock; ++k) {
    const float dx = l.fx + l.step * static_cast<float>(first + k);
    const float dx2 = dx * dx;
    // Clamps and maxima by absolute values: no branches, so the loop runs in vector lanes.
    const float d2 = Square ? 0.5f * (dx2 + l.dy2 + std::abs(dx2 - l.dy2)) : dx2 + l.dy2;
    const float x = (1.0f - d2) * l.invRim;
    const float t = 0.5f * (std::abs(x) - std::abs(x - 1.0f) + 1.0f);  // x clamped to 0..1
    out[k] = static_cast<uint16_t>(t * t * (3.0f - 2.0f * t) * l.alpha + 0.5f);
  }
}

#if defined(__SSE2__)
// Eight RGBA pixels, when all are opaque, mixed towards the brush by their cover in 16-bit
// lanes; false (nothing written) when one of them is see-through.
inline bool MixOpaqueBlock(uint8_t* p, const uint16_t cover[kBlock], const DabLine& l) {
  const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i full = _mm_cmpeq_epi8(_mm_and_si128(d0, d1), _mm_set1_epi8(-1));
  if ((_mm_movemask_epi8(full) & 0x8888) != 0x8888) return false;
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover));
  a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));  // 0..255 to 0..256
  const __m128i s = _mm_unpacklo_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.pattern)),
                                      _mm_setzero_si128());
  const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256), half = _mm_set1_epi16(128);
  auto mix = [&](__m128i d, __m128i w) {  // two pixels of 16-bit channels
    const __m128i keep = _mm_mullo_epi16(d, _mm_sub_epi16(k256, w));
    const __m128i add = _mm_mullo_epi16(s, w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(keep, add), half), 8);
  };
  const __m128i lo = _mm_unpacklo_epi16(a, a), hi = _mm_unpackhi_epi16(a, a);
  const __m128i w0 = _mm_unpacklo_epi32(lo, lo), w1 = _mm_unpackhi_epi32(lo, lo);
  const __m128i w2 = _mm_unpacklo_epi32(hi, hi), w3 = _mm_unpackhi_epi32(hi, hi);
  const __m128i r0 =
      _mm_packus_epi16(mix(_mm_unpacklo_epi8(d0, zero), w0), mix(_mm_unpackhi_epi8(d0, zero), w1));
  const __m128i r1 =
      _mm_packus_epi16(mix(_mm_unpacklo_epi8(d1, zero), w2), mix(_mm_unpackhi_epi8(d1, zero), w3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), r1);
  return true;
}
#endif

// One row: pixels [0, n) from `row`.
template <int Bpp, bool Square>
void DabRow(uint8_t* row, int n, const DabLine& l) {
  uint16_t cover[kBlock];
  for (int first = 0; first < n; first += kBlock) {
    BlockCoverage<Square>(l, first, cover);
    uint8_t* p = row + first * Bpp;
    const int count = std::min(kBlock, n - first);
#if defined(__SSE2__)
    if (Bpp == 4 && count == kBlock && MixOpaqueBlock(p, cover, l)) continue;
#endif
    uint8_t opaque = 255;
    if (Bpp == 4 && count == kBlock) {
      for (int k = 0; k < kBlock; ++k) opaque &= p[k * 4 + 3];
    }
    if (count == kBlock && opaque == 255) {
      // Over opaque pixels alpha stays full: a plain mix of every byte, in vector lanes.
      uint16_t weight[kBlock * Bpp];
      for (int k = 0; k < kBlock; ++k) {
        const uint16_t a = static_cast<uint16_t>((cover[k] * 257 + 128) >> 8);  // to 0..256
        for (int c = 0; c < Bpp; ++c) weight[k * Bpp + c] = a;
      }
      for (int k = 0; k < kBlock * Bpp; ++k) {
        p[k] =
            static_cast<uint8_t>((p[k] * (256 - weight[k]) + l.pattern[k] * weight[k] + 128) >> 8);
      }
      continue;
    }
    for (int k = 0; k < count; ++k) {
      if (cover[k] != 0) BlendPixel<Bpp>(p + k * Bpp, l.src, cover[k]);
    }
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
  if (!(fx0 <= fx1 && fy0 <= fy1)) return false;
  const int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);
  DabLine line;
  const Color b = brush.color;
  auto byte = [](float f) { return static_cast<uint8_t>(std::lround(Clamp01(f) * 255)); };
  line.src[0] = byte(b.r);
  line.src[1] = byte(b.g);
  line.src[2] = byte(b.b);
  line.src[3] = 255;
  const bool rgba = t.format() == TextureFormat::RGBA8;
  const int bpp = rgba ? 4 : 3;
  for (int k = 0; k < kBlock * bpp; ++k) line.pattern[k] = line.src[k % bpp];
  const float core = std::clamp(brush.hardness, 0.0f, 1.0f);
  line.core2 = core * core;
  line.invRim = 1.0f / std::max(1e-3f, 1 - line.core2);
  line.alpha = Clamp01(b.a) * 255;
  line.square = brush.shape == BrushShape::Square;
  const float invR = 1.0f / radius;
  line.step = invR;
  for (int y = y0; y <= y1; ++y) {
    const float dy = (static_cast<float>(y) + 0.5f - cy) * invR;
    if (std::abs(dy) > 1) continue;
    // The row's span: the circle's chord (or the square's side), inside the texture.
    const float half = line.square ? radius : std::sqrt(1 - dy * dy) * radius;
    const float a = std::max(fx0, std::ceil(cx - half - 0.5f));
    const float e = std::min(fx1, std::floor(cx + half - 0.5f));
    if (!(a <= e)) continue;
    line.fx = (a + 0.5f - cx) * invR;
    line.dy2 = dy * dy;
    uint8_t* row = t.Row(y) + static_cast<size_t>(a) * static_cast<size_t>(bpp);
    const int n = static_cast<int>(e - a) + 1;
    if (line.square) {
      rgba ? DabRow<4, true>(row, n, line) : DabRow<3, true>(row, n, line);
    } else {
      rgba ? DabRow<4, false>(row, n, line) : DabRow<3, false>(row, n, line);
    }
  }
  t.MarkRowsDirty(y0, y1);
  return true;
}

}  // namespace denim
