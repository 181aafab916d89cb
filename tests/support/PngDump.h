// A tiny PNG writer for looking at pictures made in tests: stored (uncompressed) deflate, no
// dependencies. Writes only when DENIM_DUMP_DIR is set.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace denim::test {

// Leaves out the final inversion, so callers XOR the result with 0xffffffff. Because of that, a
// result passed back in as `c` carries the sum on over more bytes.
inline uint32_t Crc32(const uint8_t* d, size_t n, uint32_t c = 0xffffffffu) {
  for (size_t i = 0; i < n; ++i) {
    c ^= d[i];
    // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c;
}

// Most significant byte first, the byte order of PNG numbers: 0x01020304 is appended as 01 02 03
// 04.
inline void PutBe(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so those two are joined here
  // first. `type` must hold at least four characters.
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBe(out, Crc32(body.data(), body.size()) ^ 0xffffffffu);
}

// Writes `t` (RGBA8) top row first, as an image viewer expects. Returns the path or "".
inline std::string DumpPng(const Texture& t, const std::string& name) {
  const char* dir = std::getenv("DENIM_DUMP_DIR");
  if (!dir || t.format() != TextureFormat::RGBA8) return "";
  std::vector<uint8_t> raw;
  for (int y = t.height() - 1; y >= 0; --y) {
    // PNG wants a filter byte before each row; 0 means the pixels follow unchanged.
    raw.push_back(0);
    raw.insert(raw.end(), t.Row(y), t.Row(y) + t.RowBytes());
  }
  std::vector<uint8_t> z{0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    // Adler-32 of the raw bytes, filter bytes included, which closes the zlib stream below.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block keeps its length in 16 bits, so longer data is split. A 256 x 256 picture has
  // 256 rows of 1025 bytes, 262400 in all: four full blocks and a last one of 260, flagged 1.
  for (size_t i = 0; i < raw.size(); i += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - i);
    z.push_back(i + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(i), raw.begin() + static_cast<long>(i + n));
  }
  PutBe(z, (b << 16) | a);
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe(ihdr, static_cast<uint32_t>(t.width()));
  PutBe(ihdr, static_cast<uint32_t>(t.height()));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  const std::string path = std::string(dir) + "/" + name + ".png";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return path;
}

}  // namespace denim::test
