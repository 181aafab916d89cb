// Dabs into a paint canvas: the soft round shape, source-over blending (also onto clear
// pixels), clipping at the texture's edges, the rows marked for upload, and the private copy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PaintCanvas.h"

namespace denim {
namespace {

class PaintCanvasTest : public ::testing::Test {
 protected:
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
  auto red = [&](int x, int y) { return 1 - t.GetPixel(x, y).g; };  // 0 white .. 1 red
  EXPECT_NEAR(red(32, 32), 1, 1e-6);
  EXPECT_NEAR(red(32 + 6, 32), 1, 1e-6);  // inside half the radius
  const float rim = red(32 + 13, 32);
  EXPECT_GT(rim, 0.02f);
  EXPECT_LT(rim, 0.9f);
  EXPECT_EQ(red(32 + 17, 32), 0);       // past the radius
  EXPECT_EQ(red(32 + 12, 32 + 12), 0);  // the corner of the square: round, not square
  // The same on every side: a round dab.
  EXPECT_NEAR(red(32 - 13 - 1, 32), rim, 2.0f / 255);
  EXPECT_NEAR(red(32, 32 + 13), rim, 2.0f / 255);
  // The original picture is never written.
  EXPECT_EQ(original->GetPixel(32, 32).g, 1);
}

TEST_F(PaintCanvasTest, BlendsSourceOverEvenOntoClearPixels) {
  PaintCanvas* c = Canvas(Color::Clear());
  Texture& t = *c->PaintTexture();
  c->Paint(Red(0.5f, 0.5f), {0.5f, 0.5f});
  Color p = t.GetPixel(32, 32);
  // Half-covering red over nothing is red at half strength, not a darkened red.
  EXPECT_NEAR(p.r, 1, 1.0f / 255);
  EXPECT_NEAR(p.g, 0, 1.0f / 255);
  EXPECT_NEAR(p.a, 0.5f, 1.0f / 255);
  Brush blue = Red(0.5f, 0.5f);
  blue.color = Color(0, 0, 1, 0.5f);
  c->Paint(blue, {0.5f, 0.5f});
  p = t.GetPixel(32, 32);
  EXPECT_NEAR(p.a, 0.75f, 1.5f / 255);
  EXPECT_NEAR(p.b, 0.5f / 0.75f, 1.5f / 255);  // the new paint over a third of the old
  EXPECT_NEAR(p.r, 0.25f / 0.75f, 1.5f / 255);
}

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
  const Case cases[] = {
      {{0, 0}, 0.3f, true},        {{1, 1}, 0.3f, true},       {{-0.05f, 0.5f}, 0.3f, true},
      {{1.05f, 0.5f}, 0.3f, true}, {{0.5f, 0.5f}, 4, true},    {{3, 3}, 0.3f, false},
      {{-1, 0.5f}, 0.3f, false},   {{nan, 0.5f}, 0.3f, false}, {{0.5f, 1e30f}, 0.3f, false},
      {{0.5f, 0.5f}, 1e30f, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "uv " << k.uv.x << ", " << k.uv.y << " size " << k.size);
    t.ClearDirty();
    EXPECT_EQ(c->Paint(Red(k.size), k.uv), k.paints);
    EXPECT_EQ(t.IsDirty(), k.paints);
  }
  // A small dab in the middle marks only the rows it covers.
  t.ClearDirty();
  c->Paint(Red(0.125f), {0.5f, 0.5f});  // radius 4 px
  EXPECT_GE(t.DirtyMin(), 32 - 5);
  EXPECT_LE(t.DirtyMax(), 32 + 5);
}

TEST_F(PaintCanvasTest, NothingToPaintOnWithoutATexture) {
  SceneObject* o = world.CreateObject("Plain");
  o->AddComponent<MeshRenderer>()->mesh = Mesh::Quad();
  auto* c = o->AddComponent<PaintCanvas>();
  ASSERT_NE(c->PaintTexture(), nullptr);  // a blank white canvas
  EXPECT_TRUE(c->Paint(Red(0.1f), {0.5f, 0.5f}));
}

}  // namespace
}  // namespace denim
