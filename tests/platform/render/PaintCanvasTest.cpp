// Dabs into a paint canvas: the soft round shape, the colour mixed and the alpha kept (a
// picture's clear texels stay clear), clipping at the texture's edges, the rows marked for upload,
// and the private copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PaintCanvas.h"

namespace denim {
namespace {

// Each test gets a fresh world and builds its target through Canvas(). `original` keeps hold of
// the picture first put on the material, so a test can tell the canvas's own texture from the
// shared one.
class PaintCanvasTest : public ::testing::Test {
 protected:
  // Every call adds another object to the same world and replaces `original`, so `original`
  // belongs to the latest canvas only.
  PaintCanvas* Canvas(Color fill, TextureFormat format = TextureFormat::RGBA8, int size = 64) {
    original = std::make_shared<Texture>(size, size, format);
    original->Fill(fill);
    SceneObject* o = world.CreateObject("Target");
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Quad();
    r->material = std::make_shared<Material>();
    r->material->mainTexture = original;
    return o->AddComponent<PaintCanvas>();
  }
  // The size is the dab's width as a fraction of the texture's width: 0.5 on 64 px is 32 px
  // across, a radius of 16. Hardness 0.5 keeps full cover out to half that radius.
  static Brush Red(float size, float alpha = 1) {
    Brush b;
    b.color = Color(1, 0, 0, alpha);
    b.size = size;
    b.hardness = 0.5f;
    return b;
  }

  World world;
  TexturePtr original;
};

TEST_F(PaintCanvasTest, RoundDabIsFullInTheCoreSoftAtTheRimAndNothingOutside) {
  PaintCanvas* c = Canvas(Color::White());
  Texture& t = *c->PaintTexture();
  ASSERT_TRUE(c->Paint(Red(0.5f), {0.5f, 0.5f}));                   // radius 16 px around (32, 32)
  // Red paint over white lowers green from 1 to 0 and leaves red at 1, so the missing green
  // measures the cover.
  auto red = [&](int x, int y) { return 1 - t.GetPixel(x, y).g; };  // 0 white .. 1 red
  EXPECT_NEAR(red(32, 32), 1, 1e-6);
  EXPECT_NEAR(red(32 + 6, 32), 1, 1e-6);  // inside half the radius
  // This pixel's centre is 13.5 px right of and 0.5 px above the dab's centre, so the squared
  // distance is 182.5 / 256 = 0.71 and the cover about 0.33. The wide bounds ask only for a soft
  // rim, not for one exact curve.
  const float rim = red(32 + 13, 32);
  EXPECT_GT(rim, 0.02f);
  EXPECT_LT(rim, 0.9f);
  EXPECT_EQ(red(32 + 17, 32), 0);       // past the radius
  // The offsets of 12.5 px each lie within a 16 px square, but the squared distance is 312.5 / 256
  // = 1.22, past the round rim.
  EXPECT_EQ(red(32 + 12, 32 + 12), 0);  // the corner of the square: round, not square
  // The same on every side: a round dab.
  EXPECT_NEAR(red(32 - 13 - 1, 32), rim, 2.0f / 255);
  EXPECT_NEAR(red(32, 32 + 13), rim, 2.0f / 255);
  // The original picture is never written.
  EXPECT_EQ(original->GetPixel(32, 32).g, 1);
}

// A sticker-like picture: an opaque white disc, a half-clear ring round it, clear outside.
void StickerDisc(Texture& t) {
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32);
      const float a = r < 12 ? 1 : r < 14 ? 0.5f : 0;
      t.SetPixel(x, y, Color(1, 1, 1, a));
    }
  }
}

TEST_F(PaintCanvasTest, DabTintsThePictureAndKeepsItsOutline) {
  PaintCanvas* c = Canvas(Color::Clear());
  Texture& t = *c->PaintTexture();
  StickerDisc(t);
  std::vector<uint8_t> alphaBefore;
  for (size_t i = 3; i < t.Pixels().size(); i += 4) alphaBefore.push_back(t.Pixels()[i]);
  // Dabs all over the disc's edge and past it, opaque and see-through, round and square.
  Brush half = Red(0.5f, 0.5f);
  half.shape = BrushShape::Square;
  for (Vec2 uv : {Vec2(0.5f, 0.5f), Vec2(0.3f, 0.5f), Vec2(0.62f, 0.7f)}) {
    ASSERT_TRUE(c->Paint(Red(0.6f), uv));
    ASSERT_TRUE(c->Paint(half, uv));
  }
  std::vector<uint8_t> alphaAfter;
  for (size_t i = 3; i < t.Pixels().size(); i += 4) alphaAfter.push_back(t.Pixels()[i]);
  EXPECT_EQ(alphaAfter, alphaBefore);  // not one texel's alpha moved: clear ones stay clear
  EXPECT_EQ(t.GetPixel(2, 32).a, 0);
  const Color core = t.GetPixel(32, 32);
  EXPECT_NEAR(core.r, 1, 1.0f / 255);
  EXPECT_NEAR(core.g, 0, 1.0f / 255);
  EXPECT_EQ(core.a, 1);
  EXPECT_NEAR(t.GetPixel(32 + 12, 32).a, 0.5f, 1.0f / 255);  // the soft outline, kept
  EXPECT_LT(t.GetPixel(32 + 12, 32).g, 0.1f);                // and painted

  // The rim of one opaque dab on the opaque disc is soft: partly painted, between white and red.
  PaintCanvas* fresh = Canvas(Color::Clear());
  StickerDisc(*fresh->PaintTexture());
  ASSERT_TRUE(fresh->Paint(Red(0.25f), {0.5f, 0.5f}));  // radius 8 px, inside the disc
  auto red = [&](int x) { return 1 - fresh->PaintTexture()->GetPixel(x, 32).g; };
  EXPECT_NEAR(red(32), 1, 1e-6);
  EXPECT_GT(red(32 + 7), 0.02f);
  EXPECT_LT(red(32 + 7), 0.9f);
  EXPECT_EQ(red(32 + 9), 0);
}

TEST_F(PaintCanvasTest, SeeThroughPaintMixesTheColourAndNeverTheAlpha) {
  PaintCanvas* c = Canvas(Color(1, 1, 1, 0.4f));
  Texture& t = *c->PaintTexture();
  c->Paint(Red(0.5f, 0.5f), {0.5f, 0.5f});
  Color p = t.GetPixel(32, 32);
  EXPECT_NEAR(p.r, 1, 1.0f / 255);
  EXPECT_NEAR(p.g, 0.5f, 1.0f / 255);  // half of the way to red
  EXPECT_NEAR(p.a, 0.4f, 0.5f / 255);
  Brush blue = Red(0.5f, 0.5f);
  blue.color = Color(0, 0, 1, 0.5f);
  c->Paint(blue, {0.5f, 0.5f});
  p = t.GetPixel(32, 32);
  EXPECT_NEAR(p.r, 0.5f, 1.5f / 255);
  EXPECT_NEAR(p.g, 0.25f, 1.5f / 255);
  EXPECT_NEAR(p.b, 0.75f, 1.5f / 255);
  EXPECT_NEAR(p.a, 0.4f, 0.5f / 255);
}

// With no alpha channel to build up, half-strength red goes straight over the white, and green
// falls to about 127 of 255.
TEST_F(PaintCanvasTest, RgbTexturesBlendAndStayOpaque) {
  PaintCanvas* c = Canvas(Color::White(), TextureFormat::RGB8);
  c->Paint(Red(0.5f, 0.5f), {0.5f, 0.5f});
  const Color p = c->PaintTexture()->GetPixel(32, 32);
  EXPECT_NEAR(p.r, 1, 1.0f / 255);
  EXPECT_NEAR(p.g, 0.5f, 1.0f / 255);
}

TEST_F(PaintCanvasTest, DabsOverTheEdgesAreClippedAndMarkOnlyTheirRows) {
  PaintCanvas* c = Canvas(Color::White());
  Texture& t = *c->PaintTexture();
  struct Case {
    Vec2 uv;
    float size;
    bool paints;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Centres just off the edge still paint: at -0.05 the centre is 3.2 px outside, but the radius
  // is 9.6 px. The 1e30 entries give pixel positions far beyond the range of an int, so clipping
  // has to cope with them before any conversion to pixel indices.
  const Case cases[] = {
      {{0, 0}, 0.3f, true},        {{1, 1}, 0.3f, true},       {{-0.05f, 0.5f}, 0.3f, true},
      {{1.05f, 0.5f}, 0.3f, true}, {{0.5f, 0.5f}, 4, true},    {{3, 3}, 0.3f, false},
      {{-1, 0.5f}, 0.3f, false},   {{nan, 0.5f}, 0.3f, false}, {{0.5f, 1e30f}, 0.3f, false},
      {{0.5f, 0.5f}, 1e30f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "uv " << k.uv.x << ", " << k.uv.y << " size " << k.size);
    // Without this, rows marked by an earlier case would make a dab that paints nothing look
    // dirty.
    t.ClearDirty();
    EXPECT_EQ(c->Paint(Red(k.size), k.uv), k.paints);
    EXPECT_EQ(t.IsDirty(), k.paints);
  }
  // A brush field that is not a number paints nothing wild, and nothing outside the dab.
  float Brush::*const fields[] = {&Brush::size, &Brush::hardness};
  for (int k = 0; k < 3; ++k) {
    Brush b = Red(0.3f);
    // Alpha sits inside the brush's colour, out of reach of a pointer to a float member of Brush,
    // so the third round sets it directly.
    k < 2 ? b.*fields[k] = nan : b.color.a = nan;
    t.Fill(Color::White());
    c->Paint(b, {0.5f, 0.5f});
    EXPECT_EQ(t.GetPixel(0, 0), Color::White());
    EXPECT_EQ(t.GetPixel(32, 32).a, 1);
    if (k == 2) {
      EXPECT_EQ(t.GetPixel(32, 32), Color::White());  // no alpha, no paint
    }
  }
  // A small dab in the middle marks only the rows it covers.
  t.ClearDirty();
  // The dab's pixel centres span rows 28 to 35, so the bounds below leave a little slack on both
  // sides.
  c->Paint(Red(0.125f), {0.5f, 0.5f});  // radius 4 px
  EXPECT_GE(t.DirtyMin(), 32 - 5);
  EXPECT_LE(t.DirtyMax(), 32 + 5);
}

// The dab worked out pixel by pixel, straight from its definition: the cover falls smoothly
// over the squared distance from the core's edge to the rim; the colour mixes by the cover and
// the alpha stays.
void ReferenceDab(Texture& t, const Brush& brush, Vec2 uv) {
  const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
  const float radius = std::max(0.5f, brush.size * w * 0.5f);
  const float cx = uv.x * w, cy = uv.y * h;
  const float core = std::clamp(brush.hardness, 0.0f, 1.0f);
  const float invRim = 1.0f / std::max(1e-3f, 1 - core * core);
  const float alpha = std::clamp(brush.color.a, 0.0f, 1.0f) * 255;
  auto byte = [](float f) { return std::lround(std::clamp(f, 0.0f, 1.0f) * 255); };
  const long s[3] = {byte(brush.color.r), byte(brush.color.g), byte(brush.color.b)};
  const int bpp = t.BytesPerPixel();
  for (int y = 0; y < t.height(); ++y) {
    for (int x = 0; x < t.width(); ++x) {
      const float dx = (static_cast<float>(x) + 0.5f - cx) / radius;
      const float dy = (static_cast<float>(y) + 0.5f - cy) / radius;
      const float d2 =
          brush.shape == BrushShape::Square ? std::max(dx * dx, dy * dy) : dx * dx + dy * dy;
      if (d2 > 1) continue;
      const float k = std::clamp((1 - d2) * invRim, 0.0f, 1.0f);
      const int a = static_cast<int>(k * k * (3 - 2 * k) * alpha + 0.5f);
      if (a == 0) continue;
      uint8_t* p = t.Row(y) + static_cast<size_t>(x) * bpp;
      const int weight = a + (a >> 7);
      for (int c = 0; c < 3; ++c) {
        p[c] = static_cast<uint8_t>((p[c] * (256 - weight) + s[c] * weight + 128) >> 8);
      }
    }
  }
}

// A busy picture: every pixel its own colour, and in `clearEvery` columns a see-through one.
void Scramble(Texture& t, int clearEvery) {
  for (int y = 0; y < t.height(); ++y) {
    uint8_t* row = t.Row(y);
    for (size_t i = 0; i < t.RowBytes(); ++i)
      row[i] = static_cast<uint8_t>((i * 37 + y * 101) % 251);
    if (t.BytesPerPixel() != 4) continue;
    for (int x = 0; x < t.width(); ++x) {
      // The see-through pixels run along diagonals, since the test is on x + y. Checking for 0
      // first also avoids a modulo by zero.
      const bool clear = clearEvery > 0 && (x + y) % clearEvery == 0;
      // The alpha stays below 200, so these pixels can't fall into the opaque branch of
      // ReferenceDab.
      row[x * 4 + 3] = clear ? static_cast<uint8_t>((x * 13 + y) % 200) : 255;
    }
  }
}

TEST_F(PaintCanvasTest, DabsLookAsTheirDefinitionOverAnyPicture) {
  // Sizes and centres are in pixels of the 128 px texture, and the loop divides them by kSize to
  // get the brush size and uv.
  struct Case {
    const char* what;
    TextureFormat format;
    int clearEvery;  // 0: all opaque
    BrushShape shape;
    float sizePx;
    float hardness;
    float alpha;
    Vec2 centrePx;
  };
  const Case cases[] = {
      {"game brush, opaque",
       TextureFormat::RGBA8,
       0,
       BrushShape::Round,
       13,
       0.6f,
       1,
       {40.3f, 50.7f}},
      {"64 px", TextureFormat::RGBA8, 0, BrushShape::Round, 64, 0.6f, 1, {61.37f, 64.5f}},
      {"128 px", TextureFormat::RGBA8, 0, BrushShape::Round, 128, 0.6f, 1, {64.81f, 63.09f}},
      {"soft all through", TextureFormat::RGBA8, 0, BrushShape::Round, 40, 0, 1, {70.2f, 60.6f}},
      {"hard", TextureFormat::RGBA8, 0, BrushShape::Round, 40, 1, 1, {70.5f, 60.5f}},
      {"see-through brush", TextureFormat::RGBA8, 0, BrushShape::Round, 50, 0.6f, 0.4f, {60, 61}},
      {"over see-through pixels",
       TextureFormat::RGBA8,
       3,
       BrushShape::Round,
       50,
       0.5f,
       1,
       {60.2f, 61.9f}},
      {"both see-through",
       TextureFormat::RGBA8,
       2,
       BrushShape::Round,
       50,
       0.5f,
       0.7f,
       {60.2f, 61.9f}},
      {"square", TextureFormat::RGBA8, 0, BrushShape::Square, 30, 0.6f, 1, {50.6f, 40.4f}},
      {"square see-through",
       TextureFormat::RGBA8,
       4,
       BrushShape::Square,
       30,
       0.3f,
       0.5f,
       {50.6f, 40.4f}},
      {"tiny", TextureFormat::RGBA8, 0, BrushShape::Round, 1.5f, 0.6f, 1, {10.5f, 10.2f}},
      {"over the right edge",
       TextureFormat::RGBA8,
       0,
       BrushShape::Round,
       40,
       0.6f,
       1,
       {125.3f, 20}},
      {"over the left edge", TextureFormat::RGBA8, 5, BrushShape::Round, 40, 0.6f, 1, {3.3f, 100}},
      {"over a corner", TextureFormat::RGBA8, 0, BrushShape::Square, 50, 0.6f, 1, {127.9f, 127.9f}},
      {"rgb", TextureFormat::RGB8, 0, BrushShape::Round, 50, 0.6f, 1, {60.3f, 60.3f}},
      {"rgb see-through brush",
       TextureFormat::RGB8,
       0,
       BrushShape::Round,
       50,
       0.6f,
       0.5f,
       {123, 9}},
  };
  constexpr int kSize = 128;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PaintCanvas* c = Canvas(Color::White(), k.format, kSize);
    Texture& painted = *c->PaintTexture();
    Scramble(painted, k.clearEvery);
    Texture expected(kSize, kSize, k.format);
    // Copied after scrambling, so both dabs start from the same bytes and any difference comes
    // from the painting alone.
    expected.Pixels() = painted.Pixels();
    Brush brush;
    brush.color = Color(0.9f, 0.2f, 0.4f, k.alpha);
    brush.shape = k.shape;
    brush.size = k.sizePx / kSize;
    brush.hardness = k.hardness;
    const Vec2 uv = k.centrePx / static_cast<float>(kSize);
    ASSERT_TRUE(c->Paint(brush, uv));
    ReferenceDab(expected, brush, uv);
    int worst = 0, changed = 0;
    for (size_t i = 0; i < painted.Pixels().size(); ++i) {
      const int diff = std::abs(painted.Pixels()[i] - expected.Pixels()[i]);
      worst = std::max(worst, diff);
      changed += painted.Pixels()[i] != expected.Pixels()[i];
    }
    EXPECT_LE(worst, 2);
    // Counts bytes, not pixels, over the whole texture, so a stray write outside the dab counts
    // too. Two limits are needed: `worst` alone would let the entire dab be off by one.
    EXPECT_LT(changed, 50);  // rounding, now and then
  }
}

TEST_F(PaintCanvasTest, NothingToPaintOnWithoutATexture) {
  SceneObject* o = world.CreateObject("Plain");
  // Only the mesh is set, so there is no picture to copy; the canvas must still come up with a
  // texture that takes paint.
  o->AddComponent<MeshRenderer>()->mesh = Mesh::Quad();
  auto* c = o->AddComponent<PaintCanvas>();
  ASSERT_NE(c->PaintTexture(), nullptr);  // a blank white canvas
  EXPECT_TRUE(c->Paint(Red(0.1f), {0.5f, 0.5f}));
}

}  // namespace
}  // namespace denim
