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

// A frame like the game's photo: a shaded backdrop, lit balls and a floor in soft gradients,
// and a strip of cloth whose weave repeats every few rows (so that the rows starting a strip
// find their matches in the rows before it, which another strip compressed).
std::shared_ptr<Texture> GameLikeFrame(int width, int height, TextureFormat format) {
  auto t = std::make_shared<Texture>(width, height, format);
  const int bpp = t->BytesPerPixel();
  uint32_t seed = 7;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = t->Row(y);
    for (int x = 0; x < width; ++x) {
      const float fy = static_cast<float>(y) / static_cast<float>(height);
      float r = 250 - 20 * fy, g = 205 - 10 * fy, b = 225 - 15 * fy;  // the backdrop
      if (fy < 0.3f) r = 215, g = 190, b = 235;                       // the floor
      for (int ball = 0; ball < 4; ++ball) {
        const float cx = static_cast<float>(width) * (0.15f + 0.23f * static_cast<float>(ball));
        const float cy = static_cast<float>(height) * 0.6f, radius = width / 12.0f;
        const float dx = (static_cast<float>(x) - cx) / radius;
        const float dy = (static_cast<float>(y) - cy) / radius;
        if (dx * dx + dy * dy < 1) {
          const float light = 0.55f + 0.45f * (1 - (dx + 0.3f) * (dx + 0.3f) - dy * dy);
          r = 120 + 100 * light, g = 160 * light, b = 200 * light;
        }
      }
      if (x > width / 3 && x < width / 2) {  // the cloth: a twill, part of it worn
        const bool warp = ((x + y) / 2) % 4 < 2;
        r = warp ? 96 : 70, g = warp ? 128 : 100, b = warp ? 190 : 150;
        if (y % 97 < 30) {
          seed = seed * 1664525u + 1013904223u;
          b += static_cast<float>(seed >> 29);
        }
      }
      uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bpp);
      p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g),
      p[2] = static_cast<uint8_t>(b);
      if (bpp == 4) p[3] = static_cast<uint8_t>(x % 7 == 0 ? 128 : 255);
    }
  }
  return t;
}

// Every picture decodes to its pixels: the photo's own size (eight strips), others cut into
// a few strips or one, tall and thin, and a single texel.
TEST(PngTest, PicturesLikeTheGamesRoundTripAtBothSpeeds) {
  struct Case {
    int width, height;
    TextureFormat format;
  };
  for (const Case& c : {Case{1080, 1220, TextureFormat::RGB8}, Case{540, 960, TextureFormat::RGBA8},
                        Case{300, 200, TextureFormat::RGB8}, Case{16, 16000, TextureFormat::RGB8},
                        Case{1, 1, TextureFormat::RGBA8}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const auto frame = GameLikeFrame(c.width, c.height, c.format);
    for (PngSpeed speed : {PngSpeed::Fast, PngSpeed::Default}) {
      std::string bytes;
      ASSERT_TRUE(EncodePng(*frame, bytes, speed));
      const auto back = DecodePng(bytes);
      ASSERT_TRUE(back);
      ASSERT_EQ(back->width(), c.width);
      ASSERT_EQ(back->height(), c.height);
      ASSERT_EQ(back->format(), c.format);
      EXPECT_TRUE(back->Pixels() == frame->Pixels());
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
