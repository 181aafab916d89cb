// A texture's half-size copy: each texel the rounded mean of the 2 x 2 it covers, an odd last
// row or column left out, a side of one texel taken twice. Its shrunk copy: each texel the
// mean of the area it covers, fractions of texels weighed by how much of them it covers.
#include <functional>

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

TEST(TextureShrunk, EachTexelIsTheMeanOfTheAreaItCovers) {
  // 3 -> 2 across: texel 0 covers source 0 and half of 1, texel 1 the other half and 2.
  auto t = Made(3, 1, TextureFormat::RGBA8, [](int x, int, int c) {
    const int v[3][4] = {{0, 90, 255, 255}, {30, 90, 0, 255}, {60, 90, 255, 0}};
    return v[x][c];
  });
  t->name = "photo";
  const auto s = t->Shrunk(2, 1);
  ASSERT_EQ(s->width(), 2);
  ASSERT_EQ(s->height(), 1);
  EXPECT_EQ(s->name, "photo");
  EXPECT_FALSE(s->mipmaps());
  // Red (0 * 2 + 30) / 3 = 10 and (30 + 60 * 2) / 3 = 50; blue (255 * 2 + 0) / 3 = 170 and
  // (0 + 255 * 2) / 3 = 170; alpha 255 and (255 + 0 * 2) / 3 = 85.
  const std::vector<uint8_t> want = {10, 90, 170, 255, 50, 90, 170, 85};
  EXPECT_EQ(s->Pixels(), want);
  EXPECT_TRUE(s->IsDirty()) << "a new texture is sent whole";
}

TEST(TextureShrunk, KeepsFlatAreasAndSumsAndClampsItsSize) {
  struct Case {
    int width, height, toWidth, toHeight, wantWidth, wantHeight;
  };
  // The share panel's photo to its preview, an even halving, nothing to shrink, a far shrink
  // (a texel covering more than seven), and sizes out of range.
  for (const Case& c : {Case{1080, 1152, 780, 832, 780, 832}, Case{8, 6, 4, 3, 4, 3},
                        Case{5, 5, 5, 5, 5, 5}, Case{100, 9, 7, 2, 7, 2}, Case{4, 4, 9, 0, 4, 1}}) {
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " -> " << c.toWidth << "x" << c.toHeight);
    // Flat in the top half, a ramp in the bottom one.
    auto t = Made(c.width, c.height, TextureFormat::RGB8, [&](int x, int y, int ch) {
      return ch == 0 ? 77 : y >= c.height / 2 ? 200 : (x * 255) / c.width;
    });
    const auto s = t->Shrunk(c.toWidth, c.toHeight);
    ASSERT_EQ(s->width(), c.wantWidth);
    ASSERT_EQ(s->height(), c.wantHeight);
    long sum = 0, want = 0;
    for (int y = 0; y < s->height(); ++y) {
      for (int x = 0; x < s->width(); ++x) {
        ASSERT_EQ(s->Row(y)[3 * x], 77) << "at " << x << "," << y;
        sum += s->Row(y)[3 * x + 1];
      }
    }
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) want += t->Row(y)[3 * x + 1];
    }
    // The mean stays the mean, up to a half of a level of rounding a texel.
    const double area = static_cast<double>(c.width) * c.height / (s->width() * s->height());
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(want) / area,
                0.5 * s->width() * s->height() + 1);
  }
}

TEST(TextureShrunk, AnEvenHalvingIsTheHalfSizeCopy) {
  auto t =
      Made(6, 4, TextureFormat::RGBA8, [](int x, int y, int c) { return 37 * x + 11 * y + c; });
  EXPECT_EQ(t->Shrunk(3, 2)->Pixels(), t->HalfSize()->Pixels());
}

// A texture only drawn from now on frees its CPU copy, but never the only one it has.
TEST(TextureDropPixels, FreesTheCpuCopyOnlyOnceTheGpuHasOne) {
  auto t = Made(4, 3, TextureFormat::RGB8, [](int x, int y, int) { return 10 * x + y; });
  t->DropPixels();
  EXPECT_TRUE(t->HasPixels()) << "no GPU copy yet: the pixels are the only copy";
  t->gpuHandle = 7;  // as the renderer leaves it after the upload
  t->ClearDirty();
  t->DropPixels();
  EXPECT_FALSE(t->HasPixels());
  EXPECT_EQ(t->Pixels().capacity(), 0u);
  EXPECT_EQ(t->width(), 4);
  // Reads give clear; writes and Apply() change nothing and send nothing.
  EXPECT_EQ(t->GetPixel(1, 1).a, 0);
  t->SetPixel(1, 1, Color(1, 0, 0));
  t->Apply();
  EXPECT_FALSE(t->IsDirty());
  EXPECT_FALSE(t->HasPixels());
  t->gpuHandle = 0;  // not the renderer's to free
}

// Art with a pixel source: a Clone of it once dropped reads the source into the copy alone;
// RestorePixels brings the CPU copy back; a source that fails or gives another size leaves the
// copy clear and the texture without pixels.
TEST(TexturePixelSource, AClonedOrRestoredDroppedTextureReadsItsSource) {
  const auto pattern = [](int x, int y, int c) { return 20 * x + 3 * y + c; };
  const std::vector<uint8_t> want = Made(4, 3, TextureFormat::RGBA8, pattern)->Pixels();
  struct Case {
    const char* what;
    std::function<bool(std::vector<uint8_t>&)> source;
    bool reads;
  };
  const Case cases[] = {
      {"a good source", [&](std::vector<uint8_t>& p) { return p = want, true; }, true},
      {"a failing source", [](std::vector<uint8_t>&) { return false; }, false},
      {"a source of another size",
       [&](std::vector<uint8_t>& p) { return p.assign(want.size() - 4, 9), true; }, false},
  };
  for (const Case& c : cases) {
    auto t = Made(4, 3, TextureFormat::RGBA8, pattern);
    t->SetPixelSource(c.source);
    t->gpuHandle = 7;  // as the renderer leaves it after the upload
    t->ClearDirty();
    t->DropPixels();
    ASSERT_FALSE(t->HasPixels()) << c.what;
    const auto copy = t->Clone();
    EXPECT_FALSE(t->HasPixels()) << c.what << ": read into the copy only";
    EXPECT_FALSE(copy->HasPixelSource()) << c.what << ": a private copy, written freely";
    ASSERT_EQ(copy->Pixels().size(), want.size()) << c.what;
    if (c.reads) {
      EXPECT_EQ(copy->Pixels(), want) << c.what;
    } else {
      EXPECT_EQ(copy->GetPixel(1, 1).a, 0) << c.what << ": clear";
    }
    EXPECT_EQ(t->RestorePixels(), c.reads) << c.what;
    EXPECT_EQ(t->HasPixels(), c.reads) << c.what;
    if (c.reads) {
      EXPECT_EQ(t->Pixels(), want) << c.what;
    }
    t->gpuHandle = 0;  // not the renderer's to free
  }
}

}  // namespace
}  // namespace denim
