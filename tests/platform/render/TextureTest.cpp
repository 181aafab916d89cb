// A texture's half-size copy: each texel the rounded mean of the 2 x 2 it covers, an odd last
// row or column left out, a side of one texel taken twice.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/Texture.h"

namespace denim {
namespace {

// A texture of `width` x `height` whose channel c of texel (x, y) is `value(x, y, c)`.
template <class F>
std::shared_ptr<Texture> Made(int width, int height, TextureFormat format, F value) {
  auto t = std::make_shared<Texture>(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < t->BytesPerPixel(); ++c) {
        t->Row(y)[x * t->BytesPerPixel() + c] = static_cast<uint8_t>(value(x, y, c));
      }
    }
  }
  return t;
}

TEST(TextureHalfSize, EachTexelIsTheRoundedMeanOfItsFour) {
  // 5 x 3: the last column and row have no partner and are left out.
  auto t = Made(5, 3, TextureFormat::RGB8, [](int x, int y, int c) { return 10 * x + 3 * y + c; });
  t->filterLinear = false;
  t->clampToEdge = false;
  t->name = "photo";
  const auto half = t->HalfSize();
  ASSERT_EQ(half->width(), 2);
  ASSERT_EQ(half->height(), 1);
  EXPECT_EQ(half->format(), TextureFormat::RGB8);
  EXPECT_FALSE(half->mipmaps());
  EXPECT_FALSE(half->filterLinear);
  EXPECT_FALSE(half->clampToEdge);
  EXPECT_EQ(half->name, "photo");
  // Texel 0: x 0-1, y 0-1: (0 + 10 + 3 + 13) / 4 = 6.5, rounded up; texel 1: x 2-3: 26.5.
  const std::vector<uint8_t> want = {7, 8, 9, 27, 28, 29};
  EXPECT_EQ(half->Pixels(), want);
  EXPECT_TRUE(half->IsDirty()) << "a new texture is sent whole";
}

TEST(TextureHalfSize, RoundsHalvesUpAndKeepsAlpha) {
  auto t = Made(2, 2, TextureFormat::RGBA8, [](int x, int y, int c) {
    const int v[4][4] = {{0, 1, 255, 0}, {1, 1, 255, 255}, {0, 0, 254, 255}, {1, 0, 255, 255}};
    return v[y * 2 + x][c];
  });
  const auto half = t->HalfSize();
  ASSERT_EQ(half->width(), 1);
  ASSERT_EQ(half->height(), 1);
  // (0+1+0+1)/4 = 0.5 -> 1; 2/4 -> 1; (255*3+254)/4 = 254.75 -> 255; 765/4 = 191.25 -> 191.
  const std::vector<uint8_t> want = {1, 1, 255, 191};
  EXPECT_EQ(half->Pixels(), want);
}

TEST(TextureHalfSize, ASideOfOneTexelCountsItTwice) {
  struct Case {
    int width, height, halfWidth, halfHeight;
  };
  for (const Case& c : {Case{1, 4, 1, 2}, Case{4, 1, 2, 1}, Case{1, 1, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    auto t = Made(c.width, c.height, TextureFormat::RGB8,
                  [](int x, int y, int) { return 40 * x + 40 * y + 1; });
    const auto half = t->HalfSize();
    ASSERT_EQ(half->width(), c.halfWidth);
    ASSERT_EQ(half->height(), c.halfHeight);
    // The one column (or row) pairs with itself: the mean of the two texels along the other
    // side, (1 + 41) / 2 = 21 for the first texel, 101 for the second.
    EXPECT_EQ(half->Row(0)[0], c.width == 1 && c.height == 1 ? 1 : 21);
    if (c.halfWidth * c.halfHeight == 2) {
      EXPECT_EQ(half->Pixels()[3], 101);
    }
  }
}

}  // namespace
}  // namespace denim
