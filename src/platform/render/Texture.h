// A texture: CPU pixels the game can read and write, uploaded to the GPU by the renderer.
// Row 0 is the bottom row (GL's order, and the screen's). Changed rows are tracked so an
// upload sends only those.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace denim {

enum class TextureFormat : uint8_t { RGBA8, RGB8 };

class Texture {
 public:
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool mipmaps = false);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  // A private copy of the pixels (the GPU copy is made on first use), read from the pixel
  // source when this one has let its own go; clear where even that fails.
  std::shared_ptr<Texture> Clone() const;

  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  // Mipmapped textures are read from the nearest level, bilinear within it when filterLinear.
  bool mipmaps() const { return mipmaps_; }
  int BytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 3; }
  bool filterLinear = true;
  bool clampToEdge = true;

  std::vector<uint8_t>& Pixels() { return pixels_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * RowBytes(); }
  size_t RowBytes() const { return static_cast<size_t>(width_) * BytesPerPixel(); }

  // Out-of-range reads give clear; out-of-range writes are dropped.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  void Fill(Color c);
  // Bilinear read at texture coordinates (0..1, origin bottom-left), clamped.
  Color Sample(Vec2 uv) const;
  // A copy at half the width and height (rounded down, at least 1), each texel the rounded
  // mean of the 2 x 2 it covers: the renderer's first mip level of this texture. Sampled as
  // this one is, without mipmaps.
  std::shared_ptr<Texture> HalfSize() const;
  // A copy at `width` x `height` (each clamped to 1 .. this one's), each texel the mean of the
  // area of this one it covers: what a picture shrunk by a fraction looks like, without the
  // aliasing of sampling it at that size.
  std::shared_ptr<Texture> Shrunk(int width, int height) const;

  // Frees the CPU copy of a texture that is only drawn from now on, once its GPU copy is made
  // (gpuHandle set): a photo shown as it is. After it Pixels() is empty, reads give clear and
  // writes and Apply() are dropped; nothing may read its rows.
  void DropPixels();
  bool HasPixels() const { return !pixels_.empty(); }

  // Where art that is only drawn can be read again: fills `pixels` with exactly this
  // texture's bytes, false when it cannot. A texture with a source keeps no CPU copy once
  // uploaded (the renderer drops it), and gets it back from the source when it is needed
  // again: a Clone, or an upload to another renderer. Set it only on pixels nothing writes.
  using PixelSource = std::function<bool(std::vector<uint8_t>& pixels)>;
  void SetPixelSource(PixelSource source) { source_ = std::move(source); }
  bool HasPixelSource() const { return static_cast<bool>(source_); }
  // The CPU copy back from the source (true when it is there already); it stays until the
  // next upload drops it. Leaves the GPU copy as it is.
  bool RestorePixels();

  // Marks rows [y0, y1] as changed (inclusive, clamped); Apply() marks them all.
  void MarkRowsDirty(int y0, int y1);
  void Apply() { MarkRowsDirty(0, height_ - 1); }
  bool IsDirty() const { return dirtyMin_ <= dirtyMax_; }
  int DirtyMin() const { return dirtyMin_; }
  int DirtyMax() const { return dirtyMax_; }
  void ClearDirty() {
    dirtyMin_ = height_;
    dirtyMax_ = -1;
  }

  // The renderer's handle for the GPU copy; 0 before the first upload. The renderer frees it
  // when the texture dies (see SetGpuReleaser).
  uint32_t gpuHandle = 0;
  using GpuReleaser = void (*)(uint32_t handle);
  static void SetGpuReleaser(GpuReleaser releaser);

  // Textures alive in the process: a level that leaves one behind grows it level by level.
  static int LiveCount();

 private:
  int width_;
  int height_;
  TextureFormat format_;
  bool mipmaps_;
  // The source's pixels into `into`, when it gives exactly this texture's size.
  bool ReadSource(std::vector<uint8_t>& into) const;

  std::vector<uint8_t> pixels_;
  PixelSource source_;
  int dirtyMin_ = 0;  // a new texture is all dirty
  int dirtyMax_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace denim
