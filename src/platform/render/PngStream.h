// PNG files in plain code over Deflate.h, for builds without libpng and zlib (the browser's):
// 8-bit RGB or RGBA, each row filtered by whichever of the five filters leaves the smallest
// sum, then one zlib stream. Decoding reads what it writes (8-bit RGB or RGBA, not interlaced),
// which is every picture the game keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace denim {

class Texture;

// `pixels` as EncodePng takes them (sizes already checked).
bool EncodePngPortable(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
                       std::string& out);
// nullptr with `error` set for bytes it cannot read.
std::shared_ptr<Texture> DecodePngPortable(std::string_view bytes, std::string& error);

}  // namespace denim
