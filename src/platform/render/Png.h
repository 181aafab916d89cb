// PNG files. Encoding is fast by default (one cheap filter, zlib's level 4, strips compressed
// side by side): about half of libpng's default CPU time, so a fifth of its wall time or less
// with four cores, within ~7% of its size on game frames. Decoding goes through libpng. The
// browser has neither libpng nor zlib: there both go through PngStream.h, one encoder for both
// speeds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace denim {

class Texture;

enum class PngSpeed : uint8_t {
  Fast,     // our encoder for photos and shots
  Default,  // libpng's own defaults, the reference
};

// `pixels`: RGB8 (channels 3) or RGBA8 (4), `bottomUp` when row 0 is the bottom row (GL's
// order). False on bad sizes or a libpng error (logged).
bool EncodePng(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
               std::string& out, PngSpeed speed = PngSpeed::Fast);
bool EncodePng(const Texture& texture, std::string& out, PngSpeed speed = PngSpeed::Fast);

// A texture (RGB8 or RGBA8, row 0 at the bottom) from PNG bytes; nullptr (logged) if they
// are not a PNG it can read. Grey, palette and 16-bit images are converted.
std::shared_ptr<Texture> DecodePng(std::string_view bytes);

}  // namespace denim
