/*
 * Encodes pixel buffers to PNG in memory, decodes them again and compares the result byte for
 * byte. Small patterns cover both texture formats and speeds, while large generated buffers cover
 * long images and both row orders. Decoded textures hold their bottom row first, so a buffer given
 * top-down comes back with its rows reversed. The last test feeds in unusable arguments and
 * damaged data, which must be reported as failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/render/Png.h"
#include "platform/render/Texture.h"

namespace denim {
namespace {

// The odd size gives rows of 111 bytes in RGB, not a multiple of four, so any row padding would
// show up. The divisors are the last column and row, so the gradients reach exactly 1.
std::shared_ptr<Texture> Pattern(TextureFormat f) {
  auto t = std::make_shared<Texture>(37, 23, f);
  for (int y = 0; y < t->height(); ++y) {
    for (int x = 0; x < t->width(); ++x) {
      t->SetPixel(x, y,
                  Color(x / 36.0f, y / 22.0f, ((x * 7 + y * 3) % 11) / 10.0f, (x % 5) / 4.0f));
    }
  }
  return t;
}

TEST(PngTest, RoundTripsEveryPixelAtBothSpeeds) {
  for (TextureFormat f : {TextureFormat::RGB8, TextureFormat::RGBA8}) {
    for (PngSpeed speed : {PngSpeed::Fast, PngSpeed::Default}) {
      auto src = Pattern(f);
      std::string bytes;
      ASSERT_TRUE(EncodePng(*src, bytes, speed));
      auto back = DecodePng(bytes);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->width(), 37);
      EXPECT_EQ(back->height(), 23);
      EXPECT_EQ(back->format(), f);
      EXPECT_EQ(back->Pixels(), src->Pixels());
    }
  }
}

// Frames big enough to be compressed in several strips: flat fills (long runs), noise (no
// runs, so a strip's output outgrows its first guess) and rows either way up.
TEST(PngTest, LargeImagesRoundTripAcrossStrips) {
  struct Case {
    int width, height, channels;
    bool bottomUp;
  };
  for (const Case& c : {Case{640, 480, 4, true}, Case{1068, 800, 3, true},
                        Case{48, 16000, 3, false}, Case{2, 300, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.channels);
    const size_t stride = static_cast<size_t>(c.width) * static_cast<size_t>(c.channels);
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(c.height));
    uint32_t seed = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const size_t row = i / stride;
      // The unsigned arithmetic wraps by definition, so the noise is the same on every run.
      seed = seed * 1664525u + 1013904223u;
      // In each 97 rows, 40 are one flat colour: rows hold whole pixels, so i % channels is the
      // channel's index.
      pixels[i] = row % 97 < 40 ? static_cast<uint8_t>(200 + i % c.channels)
                                : static_cast<uint8_t>(seed >> 24);
    }
    std::string bytes;
    ASSERT_TRUE(EncodePng(pixels.data(), c.width, c.height, c.channels, c.bottomUp, bytes));
    auto back = DecodePng(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), c.width);
    ASSERT_EQ(back->height(), c.height);
    ASSERT_EQ(back->BytesPerPixel(), c.channels);
    for (int y = 0; y < c.height; ++y) {
      // For a top-down buffer, decoded row 0 is the last source row: y = 0 of the 16000-row image
      // matches row 15999.
      const int src = c.bottomUp ? y : c.height - 1 - y;
      ASSERT_EQ(
          std::memcmp(back->Row(y), pixels.data() + stride * static_cast<size_t>(src), stride), 0)
          << "row " << y;
    }
  }
}

TEST(PngTest, FileRowsRunTopToBottom) {
  // Bottom row red, the rest black: a PNG viewer shows the red at the bottom, so it is the
  // last row in the file. Decoded as top-down rows, it comes last.
  const uint8_t pixels[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string up, down;
  ASSERT_TRUE(EncodePng(pixels, 2, 2, 3, true, up));
  ASSERT_TRUE(EncodePng(pixels, 2, 2, 3, false, down));
  auto a = DecodePng(up), b = DecodePng(down);
  EXPECT_EQ(a->GetPixel(0, 0), Color(1, 0, 0, 1));  // row 0 = bottom
  // The same buffer read top-down puts its red first row at the top, which is row 1 of the decoded
  // texture.
  EXPECT_EQ(b->GetPixel(0, 1), Color(1, 0, 0, 1));
}

TEST(PngTest, BadInputFailsWithoutACrash) {
  std::string bytes;
  EXPECT_FALSE(EncodePng(nullptr, 4, 4, 3, true, bytes));
  const uint8_t px[3] = {1, 2, 3};
  EXPECT_FALSE(EncodePng(px, 1, 1, 2, true, bytes));
  EXPECT_FALSE(DecodePng("not a png at all"));
  ASSERT_TRUE(EncodePng(*Pattern(TextureFormat::RGB8), bytes));
  EXPECT_FALSE(DecodePng(std::string_view(bytes).substr(0, bytes.size() / 2)));
  std::string corrupt = bytes;
  // Starts past the 33 bytes of signature and header chunk and stops before the 12-byte end chunk,
  // so the decoder sees a plausible file with damage in between.
  for (size_t i = 60; i < corrupt.size() - 20; i += 7)
    corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
  EXPECT_FALSE(DecodePng(corrupt));
}

}  // namespace
}  // namespace denim
