// The plain-code zlib streams against the system's zlib, and the plain-code PNG files against
// libpng: what the browser writes must read back anywhere.
#include "platform/render/Deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>

#include "platform/Files.h"
#include "platform/render/Png.h"
#include "platform/render/PngStream.h"
#include "platform/render/Texture.h"

namespace denim {
namespace {

// Inflates with the system's zlib. A failure comes back as text in place of the data, so the
// caller's comparison fails and prints zlib's error code.
std::string ZlibUncompress(const std::string& stream, size_t size) {
  // The spare byte keeps the buffer non-empty when size is 0, and lets a stream that yields one
  // byte too many show up as a longer string.
  std::string out(size + 1, '\0');
  // Holds the capacity going in and the bytes written coming out, which is why the string is
  // trimmed to it afterwards.
  uLongf got = static_cast<uLongf>(out.size());
  const int rc =
      uncompress(reinterpret_cast<Bytef*>(out.data()), &got,
                 reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  if (rc != Z_OK) return "zlib error " + std::to_string(rc);
  out.resize(got);
  return out;
}

// The standard fixes mt19937's sequence, so a seed gives the same bytes on every run and a failure
// can be repeated.
std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A game frame: the start screen's shot from the docs, as raw RGB rows.
std::string GameFrame(int& width, int& height) {
  std::string png;
  // On failure the sizes stay unset and the result is empty, so callers assert that it is not
  // empty before they use them.
  if (!Files::ReadAll(std::string(DENIM_SOURCE_DIR) + "/docs/screens/2-colour.png", png)) return {};
  const auto t = DecodePng(png);
  if (!t) return {};
  width = t->width();
  height = t->height();
  return std::string(reinterpret_cast<const char*>(t->Pixels().data()), t->Pixels().size());
}

TEST(DeflateTest, RoundTripsThroughZlibAndBack) {
  int w = 0, h = 0;
  const std::string frame = GameFrame(w, h);
  ASSERT_FALSE(frame.empty());
  std::string text;
  // The text repeats after 37 phrases, 1581 bytes, well inside deflate's 32 KB window, so long
  // matches exist at that distance.
  for (int i = 0; i < 2000; ++i)
    text += "Tap to start. Drop stickers on her jeans " + std::to_string(i % 37);
  // The sizes straddle deflate's limits: two bytes are too short for a match (3 at least), the
  // runs far exceed the longest match (258), and 200000 random bytes exceed one stored block
  // (65535).
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"two bytes", "ab"},
      {"a run", std::string(100000, '\0')},
      {"a long run of one byte", std::string(300000, 'z')},
      {"random", Random(200000, 7)},
      {"random, short", Random(300, 8)},
      {"text", text},
      {"runs and noise", std::string(40000, 'a') + Random(70000, 9) + std::string(40000, 'b')},
      {"a game frame", frame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = ZlibCompress(c.data);
    EXPECT_EQ(ZlibUncompress(stream, c.data.size()), c.data);
    std::string back;
    EXPECT_TRUE(ZlibInflate(stream, back));
    EXPECT_EQ(back, c.data);
    // zlib's own streams read back too (the lookbook reads what the desktop wrote).
    uLongf size = compressBound(static_cast<uLong>(c.data.size()));
    // compressBound gives the worst-case size, so compress2 has room even for noise; it then sets
    // size to the real length.
    std::string theirs(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(theirs.data()), &size,
                        reinterpret_cast<const Bytef*>(c.data.data()),
                        static_cast<uLong>(c.data.size()), 6),
              Z_OK);
    theirs.resize(size);
    // `back` still holds the previous result, so the comparison also shows that the output is
    // replaced, not appended to.
    EXPECT_TRUE(ZlibInflate(theirs, back));
    EXPECT_EQ(back, c.data);
  }
}

TEST(DeflateTest, AdlerMatchesZlibsAcrossItsRunLimit) {
  const std::string data = Random(20000, 3);
  // 5552 is the most bytes Adler-32 can sum in 32 bits before it must reduce, and 5553 is the
  // first length past it. Length 0 must return the starting value, 1.
  for (size_t n : {size_t{0}, size_t{1}, size_t{5552}, size_t{5553}, data.size()}) {
    EXPECT_EQ(Adler32(1, reinterpret_cast<const uint8_t*>(data.data()), n),
              adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(n)))
        << n;
  }
}

TEST(DeflateTest, InflateRefusesDamageAndTooMuchOutput) {
  const std::string data = Random(5000, 4) + std::string(5000, 'q');
  const std::string stream = ZlibCompress(data);
  std::string out;
  // The limit is 9999 bytes for 10000 bytes of data.
  EXPECT_FALSE(ZlibInflate(stream, out, data.size() - 1));
  // The lost byte is the last of the four-byte checksum, so the compressed data itself is still
  // whole.
  EXPECT_FALSE(ZlibInflate(stream.substr(0, stream.size() - 1), out));
  EXPECT_FALSE(ZlibInflate("", out));
  std::string flipped = stream;
  flipped[flipped.size() - 2] ^= 0x10;  // the checksum
  EXPECT_FALSE(ZlibInflate(flipped, out));
  // Starts past the two-byte zlib header and samples every 97th byte, so the damage lands in
  // compressed data or the checksum.
  for (size_t at = 2; at < stream.size(); at += 97) {
    std::string bad = stream;
    bad[at] ^= 0x5A;
    EXPECT_FALSE(ZlibInflate(bad, out) && out == data) << at;  // never a wrong "success"
  }
}

// On a game frame the plain-code encoder stays near libpng's default size.
TEST(DeflateTest, PortablePngDecodesWithLibpngAndIsSmallEnough) {
  int w = 0, h = 0;
  const std::string frame = GameFrame(w, h);
  ASSERT_FALSE(frame.empty());
  const auto* pixels = reinterpret_cast<const uint8_t*>(frame.data());
  std::string ours, reference, fast;
  // The rows are passed as bottom-up, the order Texture keeps them in; otherwise the decoded
  // picture would be upside down against the frame.
  ASSERT_TRUE(EncodePngPortable(pixels, w, h, 3, true, ours));
  ASSERT_TRUE(EncodePng(pixels, w, h, 3, true, reference, PngSpeed::Default));
  ASSERT_TRUE(EncodePng(pixels, w, h, 3, true, fast, PngSpeed::Fast));
  const auto back = DecodePng(ours);  // libpng
  ASSERT_TRUE(back);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(back->Pixels().data()), back->Pixels().size()),
      frame);
  const double ratio = static_cast<double>(ours.size()) / static_cast<double>(reference.size());
  std::printf("game frame %dx%d: plain-code PNG %zu bytes, libpng default %zu, fast %zu: %.3fx\n",
              w, h, ours.size(), reference.size(), fast.size(), ratio);
  EXPECT_LT(ratio, 1.3);
}

TEST(DeflateTest, PortablePngReadsItsOwnAndLibpngsFiles) {
  for (int channels : {3, 4}) {
    auto src = std::make_shared<Texture>(
        61, 17, channels == 4 ? TextureFormat::RGBA8 : TextureFormat::RGB8);
    for (int y = 0; y < src->height(); ++y) {
      for (int x = 0; x < src->width(); ++x) {
        // Width 61 and height 17 make x / 60 and y / 16 reach exactly 1. At (60, 16) alpha is 0
        // while red and blue are 1, so the RGBA case also checks that colour under clear pixels
        // survives.
        src->SetPixel(x, y, Color(x / 60.0f, ((x ^ y) % 7) / 6.0f, y / 16.0f, (x % 3) / 2.0f));
      }
    }
    std::string ours, theirs, error;
    ASSERT_TRUE(EncodePngPortable(src->Pixels().data(), 61, 17, channels, true, ours));
    ASSERT_TRUE(EncodePng(*src, theirs, PngSpeed::Default));
    for (const std::string* file : {&ours, &theirs}) {
      const auto back = DecodePngPortable(*file, error);
      ASSERT_TRUE(back) << error;
      EXPECT_EQ(back->format(), src->format());
      EXPECT_EQ(back->Pixels(), src->Pixels());
    }
    // The fast encoder's file: several strips joined into one stream.
    std::string fast;
    ASSERT_TRUE(EncodePng(*src, fast, PngSpeed::Fast));
    const auto back = DecodePngPortable(fast, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Pixels(), src->Pixels());
  }
}

TEST(DeflateTest, PortablePngRefusesWhatItCannotRead) {
  std::string png, error;
  const uint8_t px[3] = {1, 2, 3};
  ASSERT_TRUE(EncodePngPortable(px, 1, 1, 3, true, png));
  const struct {
    const char* name;
    // The final IEND chunk takes 12 bytes, so dropping 20 also cuts into the chunk before it.
    std::string bytes;
  } cases[] = {{"not a PNG", "hello"},
               {"cut short", png.substr(0, png.size() - 20)},
               {"a chunk's checksum", [&] {
                  std::string b = png;
                  // Byte 20 is the top byte of the height, after 8 bytes of signature, 4 of
                  // length, 4 of type and 4 of width. The height becomes 16777217 while the stored
                  // checksum stays the same.
                  b[20] ^= 1;  // inside IHDR
                  return b;
                }()}};
  for (const auto& c : cases) {
    // Without this, a message left by the previous case could satisfy the check below.
    error.clear();
    EXPECT_EQ(DecodePngPortable(c.bytes, error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace denim
