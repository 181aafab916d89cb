#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace denim {

namespace {
Texture::GpuReleaser& Releaser() {
  static Texture::GpuReleaser r = nullptr;
  return r;
}
std::atomic<int>& Live() {
  static std::atomic<int> live{0};
  return live;
}
uint8_t ToByte(float f) {
  return static_cast<uint8_t>(std::lround(Clamp01(f) * 255.0f));
}
}  // namespace

void Texture::SetGpuReleaser(GpuReleaser releaser) {
  Releaser() = releaser;
}

int Texture::LiveCount() {
  return Live();
}

Texture::Texture(int width, int height, TextureFormat format, bool mipmaps)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      format_(format),
      mipmaps_(mipmaps),
      pixels_(static_cast<size_t>(width_) * height_ * (format == TextureFormat::RGBA8 ? 4 : 3)),
      dirtyMax_(height_ - 1) {
  ++Live();
}

Texture::~Texture() {
  --Live();
  if (gpuHandle && Releaser()) Releaser()(gpuHandle);
}

std::shared_ptr<Texture> Texture::Clone() const {
  auto t = std::make_shared<Texture>(width_, height_, format_, mipmaps_);
  t->name = name;
  t->filterLinear = filterLinear;
  t->clampToEdge = clampToEdge;
  // Read straight into the copy: this one stays as small as it was.
  if (pixels_.empty() && source_) {
    ReadSource(t->pixels_);
  } else {
    t->pixels_ = pixels_;
  }
  return t;
}

bool Texture::ReadSource(std::vector<uint8_t>& into) const {
  std::vector<uint8_t> read;
  const size_t size = static_cast<size_t>(width_) * height_ * BytesPerPixel();
  if (!source_ || !source_(read) || read.size() != size) return false;
  into = std::move(read);
  return true;
}

bool Texture::RestorePixels() {
  return !pixels_.empty() || ReadSource(pixels_);
}

void Texture::DropPixels() {
  if (!gpuHandle) return;  // the only copy
  std::vector<uint8_t>().swap(pixels_);
  ClearDirty();
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return Color::Clear();
  const uint8_t* p = Row(y) + static_cast<size_t>(x) * BytesPerPixel();
  const float a = format_ == TextureFormat::RGBA8 ? p[3] / 255.0f : 1.0f;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, a};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
  uint8_t* p = Row(y) + static_cast<size_t>(x) * BytesPerPixel();
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  if (format_ == TextureFormat::RGBA8) p[3] = ToByte(c.a);
  MarkRowsDirty(y, y);
}

void Texture::Fill(Color c) {
  const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  const int bpp = BytesPerPixel();
  for (size_t i = 0; i < pixels_.size(); i += static_cast<size_t>(bpp)) {
    for (int k = 0; k < bpp; ++k) pixels_[i + static_cast<size_t>(k)] = px[k];
  }
  Apply();
}

Color Texture::Sample(Vec2 uv) const {
  // Texel centres lie at half positions, hence the 0.5. At width 4, u = 0.5 gives fx = 1.5, an
  // even blend of texels 1 and 2.
  const float fx = Clamp01(uv.x) * static_cast<float>(width_) - 0.5f;
  const float fy = Clamp01(uv.y) * static_cast<float>(height_) - 0.5f;
  const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, width_ - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, height_ - 1);
  const int x1 = std::min(x0 + 1, width_ - 1);
  const int y1 = std::min(y0 + 1, height_ - 1);
  const float tx = Clamp01(fx - std::floor(fx));
  const float ty = Clamp01(fy - std::floor(fy));
  const Color a = Blend(GetPixel(x0, y0), GetPixel(x1, y0), tx);
  const Color b = Blend(GetPixel(x0, y1), GetPixel(x1, y1), tx);
  return Blend(a, b, ty);
}

namespace {
// Row y of the half-size picture from rows r0 and r1 of the full one (`width` texels each).
template <int kBpp>
void HalfRow(const uint8_t* __restrict r0, const uint8_t* __restrict r1, int width,
             uint8_t* __restrict out, int halfWidth) {
  const int paired = std::min(halfWidth, width / 2);  // texels with a right-hand neighbour
  for (int x = 0; x < paired; ++x, r0 += 2 * kBpp, r1 += 2 * kBpp, out += kBpp) {
    for (int c = 0; c < kBpp; ++c) {
      out[c] = static_cast<uint8_t>((r0[c] + r0[kBpp + c] + r1[c] + r1[kBpp + c] + 2) >> 2);
    }
  }
  if (paired == halfWidth) return;
  // One texel wide: it is its own neighbour.
  for (int c = 0; c < kBpp; ++c) {
    out[c] = static_cast<uint8_t>((2 * r0[c] + 2 * r1[c] + 2) >> 2);
  }
}
}  // namespace

std::shared_ptr<Texture> Texture::HalfSize() const {
  const int w = std::max(1, width_ / 2), h = std::max(1, height_ / 2);
  auto half = std::make_shared<Texture>(w, h, format_);
  half->name = name;
  half->filterLinear = filterLinear;
  half->clampToEdge = clampToEdge;
  for (int y = 0; y < h; ++y) {
    // One texel high: the row is its own neighbour.
    const uint8_t* r0 = Row(std::min(2 * y, height_ - 1));
    const uint8_t* r1 = Row(std::min(2 * y + 1, height_ - 1));
    if (format_ == TextureFormat::RGBA8) {
      HalfRow<4>(r0, r1, width_, half->Row(y), w);
    } else {
      HalfRow<3>(r0, r1, width_, half->Row(y), w);
    }
  }
  return half;
}

namespace {
// The source texels under each of `to` texels spread over `from` (to <= from): the first one
// and the weights of it and the ones after, in 1/65536ths that add up to 65536.
struct Taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<uint32_t> weights;  // `stride` a texel
  int stride = 0;                 // the most source texels one texel covers
};

Taps AreaTaps(int from, int to) {
  Taps t;
  t.first.resize(static_cast<size_t>(to));
  t.count.resize(static_cast<size_t>(to));
  t.stride = (from + to - 1) / to + 1;
  t.weights.assign(static_cast<size_t>(to) * t.stride, 0);
  // In units of 1/to of a source texel, destination texel i covers [i * from, (i + 1) * from).
  for (int i = 0; i < to; ++i) {
    const int64_t a = int64_t{i} * from, b = a + from;
    const int j0 = static_cast<int>(a / to);
    const int j1 = std::min(static_cast<int>((b + to - 1) / to), j0 + t.stride);
    uint32_t* w = &t.weights[static_cast<size_t>(i) * t.stride];
    uint32_t given = 0;
    for (int j = j0; j < j1; ++j) {
      const int64_t overlap = std::min(b, int64_t{j + 1} * to) - std::max(a, int64_t{j} * to);
      w[j - j0] = static_cast<uint32_t>(overlap * 65536 / from);
      given += w[j - j0];
    }
    w[0] += 65536 - given;  // what rounding left out
    t.first[static_cast<size_t>(i)] = j0;
    t.count[static_cast<size_t>(i)] = j1 - j0;
  }
  return t;
}

// One source row shrunk across: 8.8 fixed point texels.
void ShrinkRow(const uint8_t* row, const Taps& taps, int bpp, uint16_t* out) {
  const int width = static_cast<int>(taps.first.size());
  for (int i = 0; i < width; ++i) {
    const uint8_t* src = row + static_cast<size_t>(taps.first[static_cast<size_t>(i)]) * bpp;
    const uint32_t* w = &taps.weights[static_cast<size_t>(i) * taps.stride];
    const int n = taps.count[static_cast<size_t>(i)];
    for (int c = 0; c < bpp; ++c) {
      uint32_t sum = 0;
      for (int k = 0; k < n; ++k) sum += w[k] * src[k * bpp + c];
      out[i * bpp + c] = static_cast<uint16_t>((sum + 128) >> 8);
    }
  }
}
}  // namespace

std::shared_ptr<Texture> Texture::Shrunk(int width, int height) const {
  const int w = std::clamp(width, 1, width_), h = std::clamp(height, 1, height_);
  auto out = std::make_shared<Texture>(w, h, format_);
  out->name = name;
  out->filterLinear = filterLinear;
  out->clampToEdge = clampToEdge;
  const Taps across = AreaTaps(width_, w), down = AreaTaps(height_, h);
  const int bpp = BytesPerPixel();
  const size_t rowTexels = static_cast<size_t>(w) * bpp;
  // The source rows one destination row covers, each shrunk across; a ring, so a row shared
  // with the destination row before is not shrunk again.
  const int ring = down.stride;
  std::vector<uint16_t> rows(rowTexels * static_cast<size_t>(ring));
  std::vector<int> rowOf(static_cast<size_t>(ring), -1);
  for (int y = 0; y < h; ++y) {
    const int y0 = down.first[static_cast<size_t>(y)], n = down.count[static_cast<size_t>(y)];
    const uint32_t* wy = &down.weights[static_cast<size_t>(y) * down.stride];
    for (int k = 0; k < n; ++k) {
      const int slot = (y0 + k) % ring;
      if (rowOf[static_cast<size_t>(slot)] == y0 + k) continue;
      ShrinkRow(Row(y0 + k), across, bpp, &rows[static_cast<size_t>(slot) * rowTexels]);
      rowOf[static_cast<size_t>(slot)] = y0 + k;
    }
    uint8_t* dest = out->Row(y);
    for (size_t i = 0; i < rowTexels; ++i) {
      uint64_t sum = 0;
      for (int k = 0; k < n; ++k) {
        sum += uint64_t{wy[k]} * rows[static_cast<size_t>((y0 + k) % ring) * rowTexels + i];
      }
      dest[i] = static_cast<uint8_t>(std::min<uint64_t>(255, (sum + (uint64_t{1} << 23)) >> 24));
    }
  }
  return out;
}

void Texture::MarkRowsDirty(int y0, int y1) {
  if (pixels_.empty()) return;  // dropped: the GPU copy is all there is
  y0 = std::max(0, y0);
  y1 = std::min(height_ - 1, y1);
  if (y0 > y1) return;
  dirtyMin_ = std::min(dirtyMin_, y0);
  dirtyMax_ = std::max(dirtyMax_, y1);
}

}  // namespace denim
