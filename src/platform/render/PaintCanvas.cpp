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
constexpr int kBlock = 8;  // pixels whose cover is worked out together

// The dab's brush, worked out once: its colour and the fall of its cover. A pixel's cover is
// t^2 (3 - 2t) times the brush's alpha, t being `x` clamped to 0..1, where `x` is 1 at the edge
// of the full-strength core and 0 at the rim. `x` splits into a column part and a row part, so
// each pixel costs one add (round) or one minimum (square) before the smooth step.
struct Dab {
  uint8_t src[4];
  bool square;
  bool opaque;           // the brush's alpha is full: its core is a plain fill
  float coverA;          // 3 * alpha * 255
  float coverB;          // 2 * alpha * 255
  float invRim;          // 1 / (1 - core2)
  float coreEdge;        // where x reaches 1, in radii from the centre
  const float* columns;  // the column part of x, indexed by the texture's x
#if defined(__SSE2__)
  __m128i lowPair, highPair;  // the colour in 16-bit lanes: (r, b) and (g, 255)
  __m128i lowBias, highBias;  // colour * 256 + 128 in the same lanes
  __m128 lanesA, lanesB;      // coverA and coverB in every lane
#endif
};

inline uint16_t CoverOf(const Dab& d, float x) {
  const float t = std::clamp(x, 0.0f, 1.0f);
  return static_cast<uint16_t>(t * t * (d.coverA - d.coverB * t) + 0.5f);
}

// One pixel's colour mixed towards the brush colour `s` by cover `a` (1..255). Its alpha is
// kept: paint tints what is there, so a sticker's clear texels stay clear and its outline
// stays its own.
template <int Bpp>
inline void BlendPixel(uint8_t* p, const uint8_t s[4], uint32_t a) {
  const uint32_t w = a + (a >> 7);  // 0..255 to 0..256
  for (int c = 0; c < 3; ++c) {
    p[c] = static_cast<uint8_t>((p[c] * (256 - w) + s[c] * w + 128) >> 8);
  }
}

// The soft part of the dab over pixels [x, x + n) of a row; `rowX` is the row's part of x.
template <int Bpp>
void SoftSpanPlain(uint8_t* row, int x, int n, float rowX, const Dab& d) {
  for (int i = x; i < x + n; ++i) {
    const float col = d.columns[i];
    const uint16_t a = CoverOf(d, d.square ? std::min(col, rowX) : col + rowX);
    if (a != 0) BlendPixel<Bpp>(row + static_cast<size_t>(i) * Bpp, d.src, a);
  }
}

// The core, where the cover is full: every pixel of [x, x + n) takes the brush colour and
// keeps its alpha.
template <int Bpp>
void FillSpan(uint8_t* row, int x, int n, const Dab& d) {
  uint8_t* p = row + static_cast<size_t>(x) * Bpp;
  for (int i = 0; i < n; ++i) std::memcpy(p + i * Bpp, d.src, 3);
}

#if defined(__SSE2__)
// The cover of eight pixels from their column parts, in 16-bit lanes.
template <bool Square>
inline __m128i Cover8(const float* columns, __m128 rowX, const Dab& d) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1), half = _mm_set1_ps(0.5f);
  const __m128 a = d.lanesA, b = d.lanesB;
  auto four = [&](__m128 col) {
    const __m128 x = Square ? _mm_min_ps(col, rowX) : _mm_add_ps(col, rowX);
    const __m128 t = _mm_min_ps(_mm_max_ps(x, zero), one);
    const __m128 c = _mm_mul_ps(_mm_mul_ps(t, t), _mm_sub_ps(a, _mm_mul_ps(b, t)));
    return _mm_cvttps_epi32(_mm_add_ps(c, half));
  };
  return _mm_packs_epi32(four(_mm_loadu_ps(columns)), four(_mm_loadu_ps(columns + 4)));
}

// The colour of `mixed` with the alpha of `own`, four RGBA pixels.
inline __m128i KeepAlpha(__m128i mixed, __m128i own) {
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
  return _mm_or_si128(_mm_and_si128(own, alpha), _mm_andnot_si128(alpha, mixed));
}

// Four RGBA pixels mixed towards the brush, `keep` (0..256) of each pixel's own colour
// in both 16-bit lanes of its pair. Even bytes (r, b) and odd bytes (g, a) are mixed apart, so
// no unpacking is needed; (p - s) * keep + s * 256 + 128 stays below 2^16, so the wrapping
// 16-bit products give it exactly. The alpha comes out mixed too; callers put back their own.
inline __m128i MixFour(__m128i p, __m128i keep, const Dab& d) {
  const __m128i lowMask = _mm_set1_epi16(0x00ff);
  const __m128i even = _mm_and_si128(p, lowMask), odd = _mm_srli_epi16(p, 8);
  const __m128i e = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(even, d.lowPair), keep), d.lowBias);
  const __m128i o =
      _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(odd, d.highPair), keep), d.highBias);
  return _mm_or_si128(_mm_srli_epi16(e, 8), _mm_andnot_si128(lowMask, o));
}

// Eight RGBA pixels mixed by their cover, each keeping its own alpha.
inline void MixBlock(uint8_t* p, __m128i cover, const Dab& d) {
  const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i w = _mm_add_epi16(cover, _mm_srli_epi16(cover, 7));  // 0..255 to 0..256
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
  const __m128i m0 = MixFour(p0, _mm_unpacklo_epi16(keep, keep), d);
  const __m128i m1 = MixFour(p1, _mm_unpackhi_epi16(keep, keep), d);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), KeepAlpha(m0, p0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), KeepAlpha(m1, p1));
}

// A row's pixels [a, e] of an RGBA texture `width` pixels wide, eight at a time: blocks
// wholly inside the core [coreA, coreE] take the brush colour, the others are mixed by their
// cover; every pixel keeps its alpha. A last block short of eight runs over pixels past the
// span with no cover, which leaves them as they are; at the row's end the last pixels go one
// by one.
template <bool Square>
void RowBlocks(uint8_t* row, int a, int e, float rowX, int coreA, int coreE, int width,
               const Dab& d) {
  const __m128 rx = _mm_set1_ps(rowX);
  const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  uint32_t px;
  std::memcpy(&px, d.src, 4);
  const __m128i colour = _mm_set1_epi32(static_cast<int>(px));
  for (int i = a; i <= e; i += kBlock) {
    uint8_t* p = row + static_cast<size_t>(i) * 4;
    if (i >= coreA && i + kBlock - 1 <= coreE) {
      auto* q = reinterpret_cast<__m128i*>(p);
      _mm_storeu_si128(q, KeepAlpha(colour, _mm_loadu_si128(q)));
      _mm_storeu_si128(q + 1, KeepAlpha(colour, _mm_loadu_si128(q + 1)));
      continue;
    }
    const int count = std::min(kBlock, e + 1 - i);
    if (count < kBlock && i + kBlock > width) return SoftSpanPlain<4>(row, i, count, rowX, d);
    __m128i cover = Cover8<Square>(d.columns + i, rx, d);
    if (count < kBlock) cover = _mm_and_si128(cover, _mm_cmpgt_epi16(_mm_set1_epi16(count), lane));
    MixBlock(p, cover, d);
  }
}
#endif

// Where a dab lies, for working out its rows' spans.
struct DabPlace {
  float cx, cy, radius, invR;
  float lo, hi;  // the dab's first and last columns inside the texture
};

// Four rows' spans at once, without branches: a mispredicted branch a row costs more than the
// row's arithmetic. Each end is clamped to the dab's columns, and floored (or ceiled) there.
template <typename F>
inline void FourRows(const DabPlace& g, const Dab& d, int y, F&& put) {
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1), half = _mm_set1_ps(0.5f);
  const __m128 lo = _mm_set1_ps(g.lo), hi = _mm_set1_ps(g.hi), r = _mm_set1_ps(g.radius);
  const __m128 cx = _mm_set1_ps(g.cx), none = _mm_set1_ps(g.hi + 2);
  auto floorIn = [&](__m128 v, __m128 low, __m128 high) {
    v = _mm_min_ps(_mm_max_ps(v, low), high);
    const __m128 f = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    return _mm_sub_ps(f, _mm_and_ps(_mm_cmplt_ps(v, f), one));
  };
  auto ceilIn = [&](__m128 v, __m128 low, __m128 high) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    return _mm_xor_ps(floorIn(_mm_xor_ps(v, sign), _mm_xor_ps(high, sign), _mm_xor_ps(low, sign)),
                      sign);
  };
  auto pick = [](__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
  };
  const __m128 ys = _mm_add_ps(_mm_set1_ps(static_cast<float>(y)), _mm_setr_ps(0, 1, 2, 3));
  const __m128 dy =
      _mm_mul_ps(_mm_sub_ps(_mm_add_ps(ys, half), _mm_set1_ps(g.cy)), _mm_set1_ps(g.invR));
  const __m128 dy2 = _mm_mul_ps(dy, dy);
  // The row's span: the circle's chord (or the square's side).
  const __m128 side = d.square ? one : _mm_sqrt_ps(_mm_max_ps(zero, _mm_sub_ps(one, dy2)));
  const __m128 chord = _mm_mul_ps(side, r);
  __m128 a = ceilIn(_mm_sub_ps(_mm_sub_ps(cx, chord), half), lo, _mm_add_ps(hi, one));
  const __m128 e = floorIn(_mm_sub_ps(_mm_add_ps(cx, chord), half), _mm_sub_ps(lo, one), hi);
  a = pick(_mm_cmple_ps(dy2, one), a, none);
  // The core's chord, kept a hair inside so float rounding never leaves a pixel short.
  const __m128 edge2 = _mm_set1_ps(d.coreEdge * d.coreEdge);
  const __m128 coreSide =
      d.square ? _mm_set1_ps(d.coreEdge) : _mm_sqrt_ps(_mm_max_ps(zero, _mm_sub_ps(edge2, dy2)));
  const __m128 c = _mm_sub_ps(_mm_mul_ps(coreSide, r), _mm_set1_ps(0.01f));
  __m128 ca = _mm_max_ps(a, ceilIn(_mm_sub_ps(_mm_sub_ps(cx, c), half), lo, _mm_add_ps(hi, one)));
  const __m128 ce =
      _mm_min_ps(e, floorIn(_mm_sub_ps(_mm_add_ps(cx, c), half), _mm_sub_ps(lo, one), hi));
  const __m128 hasCore = d.opaque ? _mm_cmplt_ps(dy2, edge2) : zero;
  ca = pick(hasCore, ca, none);
  const __m128 rowX = _mm_mul_ps(_mm_sub_ps(one, dy2), _mm_set1_ps(d.invRim));
  alignas(16) int32_t ia[4], ie[4], ica[4], ice[4];
  alignas(16) float rx[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(ia), _mm_cvttps_epi32(a));
  _mm_store_si128(reinterpret_cast<__m128i*>(ie), _mm_cvttps_epi32(e));
  _mm_store_si128(reinterpret_cast<__m128i*>(ica), _mm_cvttps_epi32(ca));
  _mm_store_si128(reinterpret_cast<__m128i*>(ice), _mm_cvttps_epi32(ce));
  _mm_store_ps(rx, rowX);
  for (int k = 0; k < 4; ++k) put(y + k, ia[k], ie[k], ica[k], ice[k], rx[k]);
#else
  for (int k = 0; k < 4; ++k) {
    const float dy = (static_cast<float>(y + k) + 0.5f - g.cy) * g.invR;
    const float dy2 = dy * dy;
    auto floorIn = [](float v, float low, float high) {
      return std::floor(std::clamp(v, low, high));
    };
    auto ceilIn = [](float v, float low, float high) {
      return std::ceil(std::clamp(v, low, high));
    };
    const float chord = (d.square ? 1 : std::sqrt(std::max(0.0f, 1 - dy2))) * g.radius;
    float a = ceilIn(g.cx - chord - 0.5f, g.lo, g.hi + 1);
    const float e = floorIn(g.cx + chord - 0.5f, g.lo - 1, g.hi);
    if (dy2 > 1) a = g.hi + 2;
    const float edge2 = d.coreEdge * d.coreEdge;
    const float coreSide = d.square ? d.coreEdge : std::sqrt(std::max(0.0f, edge2 - dy2));
    const float c = coreSide * g.radius - 0.01f;
    float ca = std::max(a, ceilIn(g.cx - c - 0.5f, g.lo, g.hi + 1));
    const float ce = std::min(e, floorIn(g.cx + c - 0.5f, g.lo - 1, g.hi));
    if (!d.opaque || dy2 >= edge2) ca = g.hi + 2;
    put(y + k, static_cast<int>(a), static_cast<int>(e), static_cast<int>(ca), static_cast<int>(ce),
        (1 - dy2) * d.invRim);
  }
#endif
}

// One row's pixels [a, e]: the soft rim and, when the brush is opaque, the core [coreA, coreE]
// between, where the cover is full.
template <int Bpp>
void DabRow(uint8_t* row, int a, int e, float rowX, int coreA, int coreE, int width, const Dab& d) {
#if defined(__SSE2__)
  if constexpr (Bpp == 4) {
    return d.square ? RowBlocks<true>(row, a, e, rowX, coreA, coreE, width, d)
                    : RowBlocks<false>(row, a, e, rowX, coreA, coreE, width, d);
  }
#endif
  (void)width;
  if (coreA > coreE) return SoftSpanPlain<Bpp>(row, a, e - a + 1, rowX, d);
  SoftSpanPlain<Bpp>(row, a, coreA - a, rowX, d);
  FillSpan<Bpp>(row, coreA, coreE - coreA + 1, d);
  SoftSpanPlain<Bpp>(row, coreE + 1, e - coreE, rowX, d);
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
  const int x0 = static_cast<int>(fx0), x1 = static_cast<int>(fx1);
  const int y0 = static_cast<int>(fy0), y1 = static_cast<int>(fy1);

  Dab d;
  const Color b = brush.color;
  // A channel that is not a number counts as nothing, so no cover or colour goes wild.
  auto unit = [](float f) { return f > 0 ? std::min(f, 1.0f) : 0.0f; };
  auto byte = [&](float f) { return static_cast<uint8_t>(std::lround(unit(f) * 255)); };
  d.src[0] = byte(b.r);
  d.src[1] = byte(b.g);
  d.src[2] = byte(b.b);
  d.src[3] = 255;
  const float alpha = unit(b.a) * 255;
  d.opaque = alpha == 255;
  d.coverA = 3 * alpha;
  d.coverB = 2 * alpha;
  d.square = brush.shape == BrushShape::Square;
  const float core = unit(brush.hardness);
  d.invRim = 1.0f / std::max(1e-3f, 1 - core * core);
  d.coreEdge = std::sqrt(std::max(0.0f, 1 - 1 / d.invRim));
#if defined(__SSE2__)
  auto pair = [](uint32_t low, uint32_t high) {
    return _mm_set1_epi32(static_cast<int>(low | high << 16));
  };
  auto bias = [](uint32_t c) { return c * 256 + 128; };
  d.lanesA = _mm_set1_ps(d.coverA);
  d.lanesB = _mm_set1_ps(d.coverB);
  d.lowPair = pair(d.src[0], d.src[2]);
  d.highPair = pair(d.src[1], 255);
  d.lowBias = pair(bias(d.src[0]), bias(d.src[2]));
  d.highBias = pair(bias(d.src[1]), bias(255));
#endif
  // The column part of x for every column the dab may touch, and a block's worth past the
  // last, which eight-pixel blocks read but never use.
  const float invR = 1.0f / radius;
  columns_.resize(static_cast<size_t>(t.width() + kBlock));
  for (int x = x0; x <= x1 + kBlock && x < t.width() + kBlock; ++x) {
    const float dx = (static_cast<float>(x) + 0.5f - cx) * invR;
    columns_[static_cast<size_t>(x)] = d.square ? (1 - dx * dx) * d.invRim : -dx * dx * d.invRim;
  }
  d.columns = columns_.data();

  const bool rgba = t.format() == TextureFormat::RGBA8;
  const DabPlace g{cx, cy, radius, invR, fx0, fx1};
  uint8_t* const pixels = t.Row(0);
  const size_t rowBytes = t.RowBytes();
  const int width = t.width();
  auto row = [&](int y, int a, int e, int ca, int ce, float rowX) {
    if (y > y1 || a > e) return;
    uint8_t* p = pixels + static_cast<size_t>(y) * rowBytes;
    rgba ? DabRow<4>(p, a, e, rowX, ca, ce, width, d) : DabRow<3>(p, a, e, rowX, ca, ce, width, d);
  };
  for (int y = y0; y <= y1; y += 4) FourRows(g, d, y, row);
  t.MarkRowsDirty(y0, y1);
  return true;
}

}  // namespace denim
