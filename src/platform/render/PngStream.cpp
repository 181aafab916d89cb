/*
 * Writes and reads PNG bytes in memory, sharing one set of helpers for chunks, checksums and row
 * filters between both directions. Encoding filters rows into one buffer, compresses it whole,
 * then wraps the stream in chunks. Decoding runs the reverse: it walks and checks the chunks,
 * joins the IDAT data, inflates it and undoes the filters from the top row down, since each row
 * needs the restored one above. No state outlives a call.
 */
#include "platform/render/PngStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Crc32.h"
#include "platform/render/Deflate.h"
#include "platform/render/Texture.h"

namespace denim {

namespace {
constexpr size_t kMaxIdat = 1 << 20;
// Keeps the inflated size within 32 bits: 16384 RGBA rows of 65537 bytes come to 1073758208.
constexpr int kMaxDecodeSide = 16384;
// The array also holds a closing NUL, so its users pass the length 8 explicitly.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";

void Put32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 4);
}
// Big-endian read with no bounds check: the caller ensures four bytes at `at`. Going through
// uint8_t stops a signed char such as 0x89 from smearing ones over the higher bytes.
uint32_t Get32(std::string_view b, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
         static_cast<uint8_t>(b[at + 3]);
}

void PutChunk(std::string& out, const char* type, std::string_view data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and data but not the
  // length.
  const size_t start = out.size();
  out.append(type, 4);
  out.append(data);
  Put32(out, Crc32(std::string_view(out).substr(start)));
}

// The neighbour nearest a + b - c; written without branches, as it runs for every byte.
inline uint8_t Paeth(int a, int b, int c) {
  // With p = a + b - c, the distance p - a is just b - c. For a=10, b=20, c=12 the distances are
  // 8, 2 and 6, so b wins. Ties go to a, then b, and both directions must agree on that.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : bc);
}

// Row `row` filtered by `type` against `above` (zeros for the first row); `bpp` bytes a pixel.
// One loop per filter: this runs five times a row.
void Filter(int type, const uint8_t* __restrict row, const uint8_t* __restrict above, size_t n,
            size_t bpp, uint8_t* __restrict out) {
  // The first pixel has no left neighbour; it counts as zero, so those bytes get their own loop.
  const size_t first = std::min(bpp, n);
  switch (type) {
    case 0:
      std::memcpy(out, row, n);
      return;
    case 1:
      std::memcpy(out, row, first);
      // Differences wrap modulo 256: 3 - 5 is stored as 254, and Unfilter's 254 + 5 wraps back to
      // 3.
      for (size_t i = first; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
      return;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
      return;
    case 3:
      for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i] / 2);
      for (size_t i = first; i < n; ++i) {
        // The sum is an int, so 200 + 100 halves to 150 without losing its carry.
        out[i] = static_cast<uint8_t>(row[i] - (row[i - bpp] + above[i]) / 2);
      }
      return;
    default:
      // With left and upper-left both zero, Paeth always yields the byte above, so plain
      // subtraction does.
      for (size_t i = 0; i < first; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
      for (size_t i = first; i < n; ++i) {
        out[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - bpp], above[i], above[i - bpp]));
      }
      return;
  }
}

// Small signed bytes compress best: the filter whose output sums least, as libpng chooses.
size_t Cost(const uint8_t* filtered, size_t n) {
  // A byte of 254 counts as -2 and so costs 2, not 254.
  size_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    sum += static_cast<size_t>(std::abs(static_cast<int8_t>(filtered[i])));
  return sum;
}

// Works in place and in ascending order, so `row[i - bpp]` is already restored when it is read;
// `above` must be restored too. False for a type outside 0 to 4.
bool Unfilter(int type, uint8_t* row, const uint8_t* above, size_t n, size_t bpp) {
  const size_t first = std::min(bpp, n);
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = first; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
      return true;
    case 3:
      for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i] / 2);
      for (size_t i = first; i < n; ++i) {
        row[i] = static_cast<uint8_t>(row[i] + (row[i - bpp] + above[i]) / 2);
      }
      return true;
    case 4:
      for (size_t i = 0; i < first; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
      for (size_t i = first; i < n; ++i) {
        row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], above[i], above[i - bpp]));
      }
      return true;
    default:
      return false;
  }
}
}  // namespace

bool EncodePngPortable(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
                       std::string& out) {
  const size_t bpp = static_cast<size_t>(channels);
  const size_t stride = static_cast<size_t>(width) * bpp;
  std::string filtered((stride + 1) * static_cast<size_t>(height), '\0');
  const std::vector<uint8_t> zeros(stride, 0);
  std::vector<uint8_t> trial(stride);
  auto fileRow = [&](int y) {
    // The file runs top row first: with `bottomUp` and a height of 4, file row 0 is memory row 3.
    return pixels + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
  };
  for (int y = 0; y < height; ++y) {
    auto* dest =
        reinterpret_cast<uint8_t*>(filtered.data()) + (stride + 1) * static_cast<size_t>(y);
    const uint8_t* row = fileRow(y);
    // Prediction uses the unfiltered row above, which is what the decoder will have restored by
    // then.
    const uint8_t* above = y > 0 ? fileRow(y - 1) : zeros.data();
    size_t best = SIZE_MAX;
    for (int type = 0; type < 5; ++type) {
      Filter(type, row, above, stride, bpp, trial.data());
      const size_t cost = Cost(trial.data(), stride);
      // Type 0 always beats the starting SIZE_MAX, so `dest` is filled every time; on a tie the
      // lower type stays.
      if (cost >= best) continue;
      best = cost;
      dest[0] = static_cast<uint8_t>(type);
      std::memcpy(dest + 1, trial.data(), stride);
    }
  }
  const std::string stream = ZlibCompress(filtered);

  std::string header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  header += '\x08';
  header += channels == 4 ? '\x06' : '\x02';  // RGBA or RGB
  header.append(3, '\0');                     // deflate, adaptive filters, not interlaced
  out.assign(kSignature, 8);
  // The 64 covers the signature (8), IHDR (25), IEND (12) and the framing of a last partial IDAT
  // (12), 57 in all.
  out.reserve(stream.size() + 64 + 12 * (stream.size() / kMaxIdat));
  PutChunk(out, "IHDR", header);
  for (size_t at = 0; at < stream.size(); at += kMaxIdat) {
    PutChunk(out, "IDAT", std::string_view(stream).substr(at, kMaxIdat));
  }
  PutChunk(out, "IEND", {});
  return true;
}

std::shared_ptr<Texture> DecodePngPortable(std::string_view bytes, std::string& error) {
  if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view(kSignature, 8)) {
    error = "the data is not a PNG";
    return nullptr;
  }
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::string stream;
  bool ended = false;
  for (size_t at = 8; !ended;) {
    // 12 is a chunk's length, type and checksum. `at` never passes the end, so the subtraction
    // cannot wrap.
    if (bytes.size() - at < 12) {
      error = "the data ends early";
      return nullptr;
    }
    const uint32_t size = Get32(bytes, at);
    // Compared by subtraction, as adding a huge `size` to `at` could overflow a 32-bit size_t.
    if (size > bytes.size() - at - 12) {
      error = "the data ends early";
      return nullptr;
    }
    const std::string_view type = bytes.substr(at + 4, 4), data = bytes.substr(at + 8, size);
    if (Crc32(bytes.substr(at + 4, size + 4)) != Get32(bytes, at + 8 + size)) {
      error = "a chunk's checksum is wrong";
      return nullptr;
    }
    at += 12 + size;
    if (type == "IHDR") {
      // Without an earlier IHDR this leaves `channels` at 0, which the size check after the loop
      // rejects.
      if (size != 13) break;
      width = Get32(data, 0);
      height = Get32(data, 4);
      const auto depth = static_cast<uint8_t>(data[8]), color = static_cast<uint8_t>(data[9]);
      if (depth != 8 || (color != 2 && color != 6) || data[10] || data[11] || data[12]) {
        error = "only 8-bit RGB or RGBA, not interlaced, is read here";
        return nullptr;
      }
      channels = color == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      stream.append(data);
    } else if (type == "IEND") {
      ended = true;
    } else if ((static_cast<uint8_t>(type[0]) & 0x20) == 0) {
      // Bit 0x20 makes the type's first letter lowercase, marking a chunk that may be skipped:
      // tEXt passes, PLTE stops here.
      error = "an unknown critical chunk";
      return nullptr;
    }
  }
  if (channels == 0 || width == 0 || height == 0 || width > kMaxDecodeSide ||
      height > kMaxDecodeSide) {
    error = "image size out of range";
    return nullptr;
  }
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  const size_t expected = (stride + 1) * height;
  std::string raw;
  // The exact size matters: the row loop below indexes `raw` without further checks.
  if (!ZlibInflate(stream, raw, expected) || raw.size() != expected) {
    error = "the image data is damaged";
    return nullptr;
  }
  auto tex = std::make_shared<Texture>(static_cast<int>(width), static_cast<int>(height),
                                       channels == 4 ? TextureFormat::RGBA8 : TextureFormat::RGB8);
  const std::vector<uint8_t> zeros(stride, 0);
  for (uint32_t y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<uint8_t*>(raw.data()) + (stride + 1) * y;
    // `line` points at this row's filter byte, so going back `stride` lands on the previous row's
    // first pixel, just past its own filter byte.
    const uint8_t* above = y > 0 ? line - stride : zeros.data();
    if (!Unfilter(line[0], line + 1, above, stride, static_cast<size_t>(channels))) {
      error = "a row's filter is unknown";
      return nullptr;
    }
    // Texture row 0 is the bottom, so the file's first row goes to row height - 1.
    std::memcpy(tex->Row(static_cast<int>(height - 1 - y)), line + 1, stride);
  }
  tex->Apply();
  return tex;
}

}  // namespace denim
