// The desktop's PNG files: libpng, and the fast encoder over the system's zlib.
#include "platform/render/PngBackend.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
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

// The fast encoder: the "up" filter, then zlib level 4, the first level that weighs each match
// against the next one. Frames are flat fills, smooth shading and fine cloth; "up" turns the
// fills into runs of zeros and leaves the shading as short patterns repeated pixel after pixel,
// which those lazy matches find and run-length coding does not (level 1 with runs only, the
// earlier choice, was ~20% larger than libpng's default on the game's photo, this is within
// ~7% on game frames: bench/PngBench.cpp). Blocks of rows that are flat all through go by runs,
// which is as small there for a third of the work. That is still about half of libpng's
// default work (five filters tried a row, then level 6), so the rows are cut into strips
// filtered and deflated on threads of their own. Each strip starts from the 32 KiB before it as
// its dictionary, the window one stream would have had there, and ends on a byte boundary (a
// sync flush), so the pieces join into one zlib stream almost as small as one made in one go.
// The strips and the flat blocks depend on the image alone: the same pixels give the same file
// on every machine.
constexpr size_t kStripBytes = 128 * 1024;
// Twice as many strips as threads: the strips with the model in them take longest, and the
// threads that are done with the plain ones take the rest.
constexpr size_t kMaxStrips = 16;
// The frames go on beside an encode, and each thread holds a compressor of ~270 KB while it
// runs: four take the photo in a few frames' time at a third of the memory of eight.
constexpr size_t kMaxThreads = 4;
constexpr int kBlockRows = 16;  // filtered and deflated together, to stay in cache
constexpr size_t kMaxIdat = 1 << 20;
constexpr int kLevel = 4;
constexpr size_t kFlatBelowZeros = 100;  // a block is flat with under 1 in 100 bytes non-zero
constexpr uInt kSwitchRoom = 4096;
constexpr size_t kWindow = size_t{1} << MAX_WBITS;

struct Image {
  const uint8_t* pixels;
  int width, height;
  size_t stride;
  bool bottomUp;
  const uint8_t* FileRow(int y) const {
    return pixels + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
  }
};

struct Strip {
  int firstRow = 0, endRow = 0;
  bool last = false;
  std::string deflated;
  uLong adler = 1;
  size_t filteredBytes = 0;
  bool ok = false;
};

void FilterUp(uint8_t* __restrict out, const uint8_t* __restrict row,
              const uint8_t* __restrict above, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
}

// Filter byte + row for rows [y0, y1). The first row has no row above: "up" leaves it as is.
void FilterRows(const Image& img, int y0, int y1, uint8_t* out) {
  for (int y = y0; y < y1; ++y, out += img.stride + 1) {
    out[0] = PNG_FILTER_VALUE_UP;
    if (y == 0) {
      std::memcpy(out + 1, img.FileRow(0), img.stride);
      continue;
    }
    FilterUp(out + 1, img.FileRow(y), img.FileRow(y - 1), img.stride);
  }
}

// Doubles `dest`, the output `z` writes into.
void Grow(z_stream& z, std::string& dest) {
  const size_t used = z.total_out;
  dest.resize(dest.size() * 2);
  z.next_out = reinterpret_cast<Bytef*>(dest.data()) + used;
  z.avail_out = static_cast<uInt>(dest.size() - used);
}

// Feeds all of `z`'s input to deflate, growing `dest` whenever the output fills it.
bool DeflateInto(z_stream& z, std::string& dest, int flush) {
  for (;;) {
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) return false;
    if (z.avail_out > 0 && z.avail_in == 0 && (flush != Z_FINISH || rc == Z_STREAM_END)) {
      return true;
    }
    Grow(z, dest);
  }
}

// Rows whose filtered bytes are almost all zeros (flat fills, "up" from an equal row): there
// level 4's matching finds the runs run-length coding finds, at three times the work.
bool Flat(const uint8_t* filtered, size_t n) {
  const auto zeros = static_cast<size_t>(std::count(filtered, filtered + n, uint8_t{0}));
  return zeros >= n - n / kFlatBelowZeros;
}

// Deflates what follows with runs (`flat`) or level 4. zlib first writes out what it holds,
// and asks again with more room when that does not fit.
bool SwitchTo(z_stream& z, std::string& dest, bool flat) {
  for (;;) {
    if (z.avail_out < kSwitchRoom) Grow(z, dest);
    const int rc = deflateParams(&z, flat ? 1 : kLevel, flat ? Z_RLE : Z_DEFAULT_STRATEGY);
    if (rc != Z_BUF_ERROR) return rc == Z_OK;
    Grow(z, dest);
  }
}

// Raw deflate: the zlib header and checksum are written once, around all strips.
struct RawDeflater {
  z_stream z{};
  bool ready = deflateInit2(&z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  RawDeflater() = default;
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;
  ~RawDeflater() {
    if (ready) deflateEnd(&z);
  }
};

// Gives a strip the window of filtered bytes just before its first row, as one stream would
// have had it: matches may reach back into the previous strip.
bool SetWindowBefore(const Image& img, int firstRow, z_stream& z) {
  if (firstRow == 0) return true;
  const size_t rowBytes = img.stride + 1;
  const int rows = std::min(firstRow, static_cast<int>((kWindow + rowBytes - 1) / rowBytes));
  std::vector<uint8_t> before(rowBytes * static_cast<size_t>(rows));
  FilterRows(img, firstRow - rows, firstRow, before.data());
  const size_t n = std::min(before.size(), kWindow);
  return deflateSetDictionary(&z, before.data() + before.size() - n, static_cast<uInt>(n)) == Z_OK;
}

void DeflateStrip(const Image& img, Strip& s) {
  RawDeflater d;
  if (!d.ready) return;
  z_stream& z = d.z;
  if (!SetWindowBefore(img, s.firstRow, z)) return;
  const size_t rowBytes = img.stride + 1;
  std::vector<uint8_t> block(rowBytes * kBlockRows);
  s.deflated.resize(rowBytes * static_cast<size_t>(s.endRow - s.firstRow) / 4 + 1024);
  z.next_out = reinterpret_cast<Bytef*>(s.deflated.data());
  z.avail_out = static_cast<uInt>(s.deflated.size());
  bool flat = false;
  for (int y0 = s.firstRow; y0 < s.endRow; y0 += kBlockRows) {
    const int y1 = std::min(y0 + kBlockRows, s.endRow);
    const size_t n = rowBytes * static_cast<size_t>(y1 - y0);
    FilterRows(img, y0, y1, block.data());
    if (Flat(block.data(), n) != flat) {
      flat = !flat;
      if (!SwitchTo(z, s.deflated, flat)) return;
    }
    s.adler = adler32_z(s.adler, block.data(), n);
    s.filteredBytes += n;
    z.next_in = block.data();
    z.avail_in = static_cast<uInt>(n);
    const int flush = y1 < s.endRow ? Z_NO_FLUSH : s.last ? Z_FINISH : Z_SYNC_FLUSH;
    if (!DeflateInto(z, s.deflated, flush)) return;
  }
  s.deflated.resize(z.total_out);
  // Grown by doubling: up to half of it is room no longer needed while the other strips run.
  s.deflated.shrink_to_fit();
  s.ok = true;
}

void DeflateStrips(const Image& img, std::vector<Strip>& strips) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < strips.size(); i = next++) {
      try {
        DeflateStrip(img, strips[i]);
      } catch (const std::bad_alloc&) {
        strips[i].ok = false;  // reported once all strips are done
      }
    }
  };
  const size_t threads =
      std::min({strips.size(), kMaxThreads, size_t{std::thread::hardware_concurrency()}});
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the rest
    }
  }
  work();
  for (auto& t : helpers) t.join();
}

void Put32(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 4);
}

void PutChunk(std::string& out, const char* type, const uint8_t* data, size_t size) {
  Put32(out, static_cast<uint32_t>(size));
  out.append(type, 4);
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(type), 4);
  if (size > 0) {
    out.append(reinterpret_cast<const char*>(data), size);
    crc = crc32_z(crc, data, size);
  }
  Put32(out, static_cast<uint32_t>(crc));
}

// Writes `pieces`, `size` bytes in all, as IDAT chunks of kMaxIdat bytes (the last shorter),
// each chunk's bytes and checksum taken piece by piece.
void PutIdatChunks(std::string& out, const std::vector<std::string_view>& pieces, size_t size) {
  size_t piece = 0, at = 0;
  for (size_t left = size; left > 0;) {
    const size_t chunk = std::min(kMaxIdat, left);
    left -= chunk;
    Put32(out, static_cast<uint32_t>(chunk));
    out.append("IDAT", 4);
    uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    for (size_t need = chunk; need > 0;) {
      const std::string_view p = pieces[piece].substr(at);
      const size_t n = std::min(need, p.size());
      out.append(p.data(), n);
      crc = crc32_z(crc, reinterpret_cast<const Bytef*>(p.data()), n);
      need -= n;
      at += n;
      if (at == pieces[piece].size()) ++piece, at = 0;
    }
    Put32(out, static_cast<uint32_t>(crc));
  }
}

bool EncodeFast(const Image& img, int channels, std::string& out) {
  const size_t filtered = (img.stride + 1) * static_cast<size_t>(img.height);
  const size_t count =
      std::clamp<size_t>(filtered / kStripBytes, 1, std::min<size_t>(kMaxStrips, img.height));
  std::vector<Strip> strips(count);
  for (size_t i = 0; i < count; ++i) {
    strips[i].firstRow = static_cast<int>(static_cast<size_t>(img.height) * i / count);
    strips[i].endRow = static_cast<int>(static_cast<size_t>(img.height) * (i + 1) / count);
    strips[i].last = i + 1 == count;
  }
  DeflateStrips(img, strips);

  // 0x78 0x5e: deflate with a 32 KiB window, a "fast" level (2 to 5); the pair is a multiple
  // of 31. The stream is the strips one after another, then the checksum; it is written into
  // the IDAT chunks straight from the strips, so no whole copy of it is ever held besides the
  // file.
  const char zlibHeader[2] = {'\x78', '\x5e'};
  std::vector<std::string_view> pieces{std::string_view(zlibHeader, 2)};
  uLong adler = 1;
  size_t streamSize = 2 + 4;
  for (const Strip& s : strips) {
    if (!s.ok) {
      Log::Error("PNG: zlib failed while compressing");
      return false;
    }
    pieces.emplace_back(s.deflated);
    streamSize += s.deflated.size();
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.filteredBytes));
  }
  const char adlerBytes[4] = {static_cast<char>(adler >> 24), static_cast<char>(adler >> 16),
                              static_cast<char>(adler >> 8), static_cast<char>(adler)};
  pieces.emplace_back(adlerBytes, 4);

  const uint32_t w = static_cast<uint32_t>(img.width), h = static_cast<uint32_t>(img.height);
  const uint8_t header[13] = {
      static_cast<uint8_t>(w >> 24),
      static_cast<uint8_t>(w >> 16),
      static_cast<uint8_t>(w >> 8),
      static_cast<uint8_t>(w),
      static_cast<uint8_t>(h >> 24),
      static_cast<uint8_t>(h >> 16),
      static_cast<uint8_t>(h >> 8),
      static_cast<uint8_t>(h),
      8,
      static_cast<uint8_t>(channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB),
      PNG_COMPRESSION_TYPE_BASE,
      PNG_FILTER_TYPE_BASE,
      PNG_INTERLACE_NONE};
  out.reserve(streamSize + 64 + 12 * (streamSize / kMaxIdat));
  out.append("\x89PNG\r\n\x1a\n", 8);
  PutChunk(out, "IHDR", header, sizeof header);
  PutIdatChunks(out, pieces, streamSize);
  PutChunk(out, "IEND", nullptr, 0);
  return true;
}
// libpng with its own defaults: the reference the fast encoder is measured against.
bool EncodeWithLibpng(const Image& img, int channels, std::string& out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(img.height));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return false;
  }
  out.reserve(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
  png_set_write_fn(png, &out, WriteToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.width), static_cast<png_uint_32>(img.height),
               8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  for (int y = 0; y < img.height; ++y) {
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(img.FileRow(y));
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
}  // namespace

bool EncodePngWith(const uint8_t* pixels, int width, int height, int channels, bool bottomUp,
                   std::string& out, PngSpeed speed) {
  const Image img{pixels, width, height, static_cast<size_t>(width) * static_cast<size_t>(channels),
                  bottomUp};
  if (speed == PngSpeed::Fast) {
    if (EncodeFast(img, channels, out)) return true;
    out.clear();
    return false;
  }
  return EncodeWithLibpng(img, channels, out);
}

std::shared_ptr<Texture> DecodePngWith(std::string_view bytes) {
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
