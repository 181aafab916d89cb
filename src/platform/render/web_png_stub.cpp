// A stand-in for the browser until its deflate lands: PNGs written with stored (uncompressed)
// deflate blocks, valid but large, and no decoding (the lookbook shows placeholders).
#include <algorithm>
#include <string>

#include "platform/Crc32.h"
#include "platform/Log.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"

namespace denim {

namespace {
// Turns raw pixels into a PNG held in a string. EncodePng puts a filter byte before each row, Zlib
// wraps those bytes in a checksummed stream, and PutChunk frames each piece onto the output in
// file order. The Texture overload feeds the same path, while DecodePng only logs and returns
// null.
constexpr size_t kStoredBlock = 65535;
constexpr int kMaxSide = 1000000;

void Put32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 4);
}

// The CRC covers the type and data but not the length, so start is taken after the length is
// written.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  Put32(out, Crc32(std::string_view(out).substr(start)));
}

std::string Zlib(const std::string& raw) {
  std::string z("\x78\x01", 2);
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // The at == 0 test lets empty input still emit one final block. For 70000 bytes, the blocks hold
  // 65535 and then 4465, and only the second is flagged last.
  for (size_t at = 0; at < raw.size() || at == 0; at += kStoredBlock) {
    const size_t n = std::min(kStoredBlock, raw.size() - at);
    const bool last = at + n >= raw.size();
    z.push_back(last ? '\x01' : '\x00');
    // Length goes low byte first, then its complement: 4465 (0x1171) gives 71 11 8E EE.
    z.push_back(static_cast<char>(n & 0xFF));
    z.push_back(static_cast<char>(n >> 8));
    z.push_back(static_cast<char>(~n & 0xFF));
    z.push_back(static_cast<char>((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    if (last) break;
  }
  // Unlike the block lengths, the Adler-32 sum is big-endian.
  Put32(z, (b << 16) | a);
  return z;
}
}  // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
               std::string& out, PngSpeed) {
  // Cleared before the checks, so a rejected call leaves out empty.
  out.clear();
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      (channels != 3 && channels != 4)) {
    Log::Error("PNG: nothing to encode (bad size or channel count)");
    return false;
  }
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  std::string raw;
  raw.reserve((stride + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // PNG stores the top row first; with bottomUp and height 3, y = 0 reads row 2.
    const uint8_t* row = pixels + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    raw.push_back('\0');
    raw.append(reinterpret_cast<const char*>(row), stride);
  }
  std::string ihdr;
  Put32(ihdr, static_cast<uint32_t>(width));
  Put32(ihdr, static_cast<uint32_t>(height));
  ihdr += std::string{'\x08', static_cast<char>(channels == 4 ? 6 : 2), '\0', '\0', '\0'};
  out.assign("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", ihdr);
  PutChunk(out, "IDAT", Zlib(raw));
  PutChunk(out, "IEND", "");
  return true;
}

bool EncodePng(const Texture& t, std::string& out, PngSpeed speed) {
  return EncodePng(t.Pixels().data(), t.width(), t.height(), t.BytesPerPixel(), true, out, speed);
}

std::shared_ptr<Texture> DecodePng(std::string_view) {
  Log::Error("PNG: this build cannot read PNGs yet");
  return nullptr;
}

}  // namespace denim
