// What Png.cpp asks of its backend (zlib_png.cpp on the desktop, web_png.cpp in the browser).
#pragma once

#include "platform/render/Png.h"

namespace denim {

// Arguments already checked; false (logged) on failure.
bool EncodePngWith(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
                   std::string& out, PngSpeed speed);
// nullptr (logged) for bytes it cannot read.
std::shared_ptr<Texture> DecodePngWith(std::string_view bytes);

}  // namespace denim
