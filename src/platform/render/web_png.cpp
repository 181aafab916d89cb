// The browser's PNG files: the plain-code encoder and decoder (no libpng or zlib there). Both
// speeds are the one encoder: it has no faster setting to choose.
#include "platform/Log.h"
#include "platform/render/PngBackend.h"
#include "platform/render/PngStream.h"

namespace denim {

bool EncodePngWith(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
                   std::string& out, PngSpeed) {
  return EncodePngPortable(pixels, width, height, channels, bottomUp, out);
}

std::shared_ptr<Texture> DecodePngWith(std::string_view bytes) {
  std::string error;
  std::shared_ptr<Texture> t = DecodePngPortable(bytes, error);
  if (!t) Log::Error("PNG: " + error);
  return t;
}

}  // namespace denim
