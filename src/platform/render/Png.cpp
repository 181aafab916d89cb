#include "platform/render/Png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "platform/Log.h"
#include "platform/render/Texture.h"

namespace denim {

namespace {
void OnPngError(png_structp png, png_const_charp message) {
  Log::Error(std::string("PNG: ") + message);
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void WriteToString(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}
void NoFlush(png_structp) {}

struct ReadSource {
  std::string_view bytes;
  size_t at = 0;
};
void ReadFromView(png_structp png, png_bytep data, png_size_t size) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (src->bytes.size() - src->at < size) png_error(png, "the data ends early");
  std::memcpy(data, src->bytes.data() + src->at, size);
  src->at += size;
}

// Frames are flat fills plus fine cloth texture. The "up" filter turns the fills into runs of
// zeros, and zlib's run-length strategy finds those runs without hashing: ~6% larger than
// libpng's default at ~0.22x its encode time (bench/PngBench.cpp). Nearly all of what is
// left is zlib writing the texture's literals.
void ApplyFastSettings(png_structp png) {
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_buffer_size(png, 1 << 17);
}
}  // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
               std::string& out, PngSpeed speed) {
  out.clear();
  if (!pixels || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) {
    Log::Error("PNG: nothing to encode (bad size or channel count)");
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  png_set_write_fn(png, &out, WriteToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (speed == PngSpeed::Fast) ApplyFastSettings(png);
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (int y = 0; y < height; ++y) {
    // PNG rows run top to bottom.
    const int src = bottomUp ? height - 1 - y : y;
    rows[static_cast<size_t>(y)] =
        const_cast<png_bytep>(pixels + stride * static_cast<size_t>(src));
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool EncodePng(const Texture& t, std::string& out, PngSpeed speed) {
  return EncodePng(t.Pixels().data(), t.width(), t.height(), t.BytesPerPixel(), true, out, speed);
}

std::shared_ptr<Texture> DecodePng(std::string_view bytes) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    Log::Error("PNG: the data is not a PNG");
    return nullptr;
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  ReadSource src{bytes, 0};
  std::shared_ptr<Texture> tex;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
  }
  png_set_read_fn(png, &src, ReadFromView);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "image size out of range");
  const int colorType = png_get_color_type(png, info);
  png_set_expand(png);  // palette, grey below 8 bits, tRNS -> full channels
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if (channels != 3 && channels != 4) png_error(png, "unexpected channel count");
  tex = std::make_shared<Texture>(static_cast<int>(w), static_cast<int>(h),
                                  channels == 4 ? TextureFormat::RGBA8 : TextureFormat::RGB8);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = tex->Row(static_cast<int>(h - 1 - y));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  tex->Apply();
  return tex;
}

}  // namespace denim
