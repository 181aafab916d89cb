// The checks every PNG backend shares; the encoding itself is the backend's.
#include "platform/render/Png.h"

#include "platform/Log.h"
#include "platform/render/PngBackend.h"
#include "platform/render/Texture.h"

namespace denim {

namespace {
constexpr int kMaxSide = 1000000;  // libpng's own default limit
}  // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
               std::string& out, PngSpeed speed) {
  out.clear();
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      (channels != 3 && channels != 4)) {
    Log::Error("PNG: nothing to encode (bad size or channel count)");
    return false;
  }
  return EncodePngWith(pixels, width, height, channels, bottomUp, out, speed);
}

bool EncodePng(const Texture& t, std::string& out, PngSpeed speed) {
  return EncodePng(t.Pixels().data(), t.width(), t.height(), t.BytesPerPixel(), true, out, speed);
}

std::shared_ptr<Texture> DecodePng(std::string_view bytes) {
  return DecodePngWith(bytes);
}

}  // namespace denim
