// Rendered frames read back: clear colour, lit meshes (flat and smooth), a sprite,
// transparency order, the UI passes, partial read-back, and textures that change after their
// first upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GlFixture.h"
#include "platform/AssetCache.h"
#include "platform/Files.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

using testing::GlTest;
using testing::Near;

class RenderFrameTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    SceneObject* cam = world->CreateObject("Camera");
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color(0.2f, 0.4f, 0.6f);
    camera->fieldOfView = 60;
    Light::ambient = Color(0.2f, 0.2f, 0.2f);
  }

  // A light shining straight along +z, onto faces that look back at the camera.
  void AddFrontLight(float intensity) {
    SceneObject* o = world->CreateObject("Light");
    Light* l = o->AddComponent<Light>();
    l->color = Color(1, 1, 1);
    l->intensity = intensity;
  }

  MeshRenderer* AddQuad(const std::string& name, Vec3 at, float size, Color c, BlendMode blend,
                        bool lit) {
    SceneObject* o = world->CreateObject(name);
    o->transform()->localPosition = at;
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Quad(size, size);
    r->material = std::make_shared<Material>();
    r->material->color = c;
    r->material->blend = blend;
    r->material->lit = lit;
    return r;
  }

  // Pixel under a world point.
  Color PixelOf(Vec3 world) {
    const Vec3 s = camera->WorldToScreenPoint(world);
    return PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
  }

  Camera* camera = nullptr;
};

TEST_F(RenderFrameTest, ClearsToTheCameraBackground) {
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelAt(0, 0), Color(0.2f, 0.4f, 0.6f)));
  EXPECT_TRUE(Near(PixelAt(kWidth - 1, kHeight - 1), Color(0.2f, 0.4f, 0.6f)));
}

TEST_F(RenderFrameTest, LitMeshIsBaseTimesAmbientPlusLight) {
  AddFrontLight(0.6f);
  AddQuad("Lit", {0, 0, 5}, 2, Color(0.5f, 0.25f, 1.0f), BlendMode::Opaque, true);
  world->Step(1.0 / 60);
  // base * (ambient 0.2 + light 0.6 * full diffuse)
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(0.4f, 0.2f, 0.8f)));
  EXPECT_TRUE(Near(PixelAt(2, 2), camera->backgroundColor));
}

TEST_F(RenderFrameTest, SmoothMeshIsLitPerPixel) {
  // A quad whose normals lean 60 degrees out to its left and right edges, like a coarse
  // cylinder. Lit per pixel its middle faces the light and is fully lit; light worked out at
  // the corners and blended would give it only half the diffuse.
  AddFrontLight(0.6f);
  MeshRenderer* r = AddQuad("Bent", {0, 0, 5}, 2, Color(1, 1, 1), BlendMode::Opaque, true);
  auto mesh = std::make_shared<Mesh>(*r->mesh);
  const float s = std::sin(glm::radians(60.0f)), c = std::cos(glm::radians(60.0f));
  for (size_t i = 0; i < mesh->normals.size(); ++i) {
    mesh->normals[i] = {mesh->positions[i].x > 0 ? s : -s, 0, -c};
  }
  mesh->MarkChanged();
  r->mesh = mesh;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(0.8f, 0.8f, 0.8f)));
  // Halfway out: 0.2 + 0.6 * c / |(s / 2, 0, c)| = 0.654 (blended corners: 0.5).
  EXPECT_TRUE(Near(PixelOf({0.5f, 0, 5}), Color(0.654f, 0.654f, 0.654f), 0.02f));
}

TEST_F(RenderFrameTest, MaterialLitPerVertexBlendsTheCornersLight) {
  // The bent quad again: lit at its corners, its middle gets their light, 0.2 + 0.6 * 0.5.
  AddFrontLight(0.6f);
  MeshRenderer* r = AddQuad("Bent", {0, 0, 5}, 2, Color(1, 1, 1), BlendMode::Opaque, true);
  r->material->lightPerVertex = true;
  auto mesh = std::make_shared<Mesh>(*r->mesh);
  const float s = std::sin(glm::radians(60.0f)), c = std::cos(glm::radians(60.0f));
  for (size_t i = 0; i < mesh->normals.size(); ++i) {
    mesh->normals[i] = {mesh->positions[i].x > 0 ? s : -s, 0, -c};
  }
  r->mesh = mesh;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(0.5f, 0.5f, 0.5f), 0.02f));
}

TEST_F(RenderFrameTest, VertexColoursBlendAcrossAndTintTheMaterial) {
  // (1, 1, 0) along the bottom edge, (0, 1, 1) along the top, times the material (1, 0.5, 1).
  MeshRenderer* r = AddQuad("Graded", {0, 0, 5}, 2, Color(1, 0.5f, 1), BlendMode::Opaque, false);
  auto mesh = std::make_shared<Mesh>(*r->mesh);
  for (const Vec3& p : mesh->positions) {
    mesh->colors.push_back(p.y < 0 ? Color(1, 1, 0) : Color(0, 1, 1));
  }
  r->mesh = mesh;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(0.5f, 0.5f, 0.5f), 0.02f));
  EXPECT_TRUE(Near(PixelOf({0, -0.9f, 5}), Color(0.95f, 0.5f, 0.05f), 0.03f));
  // Lit per vertex, the light multiplies the colours: 0.2 ambient + 0.6 head-on.
  AddFrontLight(0.6f);
  r->material->lit = true;
  r->material->lightPerVertex = true;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(0.4f, 0.4f, 0.4f), 0.02f));
  EXPECT_TRUE(Near(PixelOf({0, -0.9f, 5}), Color(0.76f, 0.4f, 0.04f), 0.03f));
  r->material->lit = false;
  // The same mesh without colours is the plain material colour.
  mesh->colors.clear();
  mesh->MarkChanged();
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(1, 0.5f, 1)));
}

TEST_F(RenderFrameTest, LightFromTheSideLeavesOnlyAmbient) {
  SceneObject* o = world->CreateObject("Light");
  o->transform()->SetEulerAngles({0, 90, 0});  // shines along +x, grazing the quad
  o->AddComponent<Light>()->intensity = 1;
  AddQuad("Lit", {0, 0, 5}, 2, Color(1, 1, 1), BlendMode::Opaque, true);
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(0.2f, 0.2f, 0.2f)));
}

TEST_F(RenderFrameTest, NearerOpaqueMeshHidesFartherWhateverTheOrder) {
  AddQuad("Near", {0, 0, 4}, 1, Color(1, 0, 0), BlendMode::Opaque, false);
  AddQuad("Far", {0, 0, 6}, 3, Color(0, 1, 0), BlendMode::Opaque, false);
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 4}), Color(1, 0, 0)));
  EXPECT_TRUE(Near(PixelOf({1.2f, 0, 6}), Color(0, 1, 0)));
}

TEST_F(RenderFrameTest, BackgroundLiesBehindEverythingAndLeavesNoStalePixels) {
  // A backdrop filling the view: the frame clears only depth, and what stands before the
  // backdrop shows even where the backdrop is nearer (it tests and writes no depth).
  MeshRenderer* back = AddQuad("Backdrop", {0, 0, 5}, 40, Color(0, 1, 0), BlendMode::Opaque, false);
  back->material->background = true;
  AddQuad("Behind", {0, 0, 8}, 1, Color(1, 0, 0), BlendMode::Opaque, false);
  world->Step(1.0 / 60);
  EXPECT_FALSE(renderer->LastPlan().clearColour);
  EXPECT_TRUE(Near(PixelOf({0, 0, 8}), Color(1, 0, 0)));
  EXPECT_TRUE(Near(PixelAt(0, 0), Color(0, 1, 0)));
  // Shrunk to the middle, it no longer fills the view: the rest is the background colour
  // again, not the last frame's green.
  back->transform()->localScale = {0.05f, 0.05f, 1};
  world->Step(1.0 / 60);
  EXPECT_TRUE(renderer->LastPlan().clearColour);
  EXPECT_TRUE(Near(PixelAt(0, 0), camera->backgroundColor));
  EXPECT_TRUE(Near(PixelAt(kWidth - 1, kHeight - 1), camera->backgroundColor));
}

TEST_F(RenderFrameTest, TransparentDrawsBackToFront) {
  // Made near-first: drawn in creation order the far one would end up on top.
  AddQuad("Near", {0, 0, 4}, 1, Color(1, 0, 0, 0.5f), BlendMode::Transparent, false);
  AddQuad("Far", {0, 0, 6}, 3, Color(0, 0, 1, 0.5f), BlendMode::Transparent, false);
  world->Step(1.0 / 60);
  const Color bg = camera->backgroundColor;
  const Color overFar = Blend(bg, Color(0, 0, 1), 0.5f);
  EXPECT_TRUE(Near(PixelOf({0, 0, 4}), Blend(overFar, Color(1, 0, 0), 0.5f), 4.0f / 255));
}

TEST_F(RenderFrameTest, SpriteShowsItsTextureTintedByColour) {
  auto tex = std::make_shared<Texture>(8, 8, TextureFormat::RGBA8);
  tex->Fill(Color(1, 1, 0));
  SceneObject* o = world->CreateObject("Sprite");
  o->transform()->localPosition = {0, 0, 5};
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::FromTexture(tex);
  sr->sprite->pixelsPerUnit = 8;  // one unit wide
  sr->color = Color(1, 0.5f, 1);
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 5}), Color(1, 0.5f, 0)));
  EXPECT_TRUE(Near(PixelOf({0.8f, 0, 5}), camera->backgroundColor));
}

TEST_F(RenderFrameTest, TextureChangesReachTheScreenOnTheNextFrame) {
  auto* r = AddQuad("Tex", {0, 0, 3}, 4, Color(1, 1, 1), BlendMode::Opaque, false);
  auto tex = std::make_shared<Texture>(4, 4, TextureFormat::RGB8);
  tex->filterLinear = false;
  tex->Fill(Color(0, 0, 1));
  r->material->mainTexture = tex;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({-0.5f, -1.5f, 3}), Color(0, 0, 1)));
  // Row 0 (the bottom) only: the rest keeps its colour.
  for (int x = 0; x < 4; ++x) tex->SetPixel(x, 0, Color(1, 0, 0));
  EXPECT_EQ(tex->DirtyMin(), 0);
  EXPECT_EQ(tex->DirtyMax(), 0);
  world->Step(1.0 / 60);
  EXPECT_FALSE(tex->IsDirty());
  EXPECT_TRUE(Near(PixelOf({-0.5f, -1.5f, 3}), Color(1, 0, 0)));
  EXPECT_TRUE(Near(PixelOf({-0.5f, 1.5f, 3}), Color(0, 0, 1)));
}

// Art that can be read again keeps only its GPU copy once drawn (and none of its mipmaps'
// CPU copies). A renderer started after that reads the pixels again from the source and
// draws the same; one whose source fails says so once and draws the material without them.
TEST_F(RenderFrameTest, ArtWithAPixelSourceIsDrawnFromItsGpuCopyAndReadAgainByANewRenderer) {
  test::TraceCapture trace;
  auto* r = AddQuad("Art", {0, 0, 3}, 4, Color(1, 1, 1), BlendMode::Opaque, false);
  auto art = std::make_shared<Texture>(8, 8, TextureFormat::RGB8, true);
  art->name = "leaf";
  art->Fill(Color(0, 1, 0));
  const std::vector<uint8_t> green = art->Pixels();
  int reads = 0;
  bool readable = true;
  art->SetPixelSource([&](std::vector<uint8_t>& pixels) {
    ++reads;
    if (!readable) return false;
    pixels = green;
    return true;
  });
  r->material->mainTexture = art;
  const Vec3 middle(0.5f, 0.5f, 3);
  for (int frame = 0; frame < 2; ++frame) {
    world->Step(1.0 / 60);
    EXPECT_TRUE(Near(PixelOf(middle), Color(0, 1, 0))) << "frame " << frame;
    EXPECT_FALSE(art->HasPixels()) << "frame " << frame;
  }
  EXPECT_EQ(reads, 0) << "drawn again from the GPU copy";

  renderer = std::make_unique<Renderer>(CreateGlesBackend());
  renderer->Attach(*world);
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf(middle), Color(0, 1, 0)));
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(art->HasPixels()) << "let go again once uploaded";
  EXPECT_TRUE(test::TraceCapture::LogLines().empty());

  readable = false;
  renderer = std::make_unique<Renderer>(CreateGlesBackend());
  renderer->Attach(*world);
  world->Step(1.0 / 60);
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf(middle), Color(1, 1, 1))) << "the material's colour alone";
  const auto lines = test::TraceCapture::LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0]["text"].get<std::string>().find("\"leaf\""), std::string::npos)
      << lines[0].dump();
}

// Drawn a few pixels wide, a mipmapped texture shows its deep levels: the average of its
// pixels, also after a change to part of its rows (odd level sizes on the way down).
TEST_F(RenderFrameTest, MipmapsFollowTheTextureDownToItsSmallestLevels) {
  auto* r = AddQuad("Tiny", {0, 0, 3}, 0.05f, Color(1, 1, 1), BlendMode::Opaque, false);
  auto tex = std::make_shared<Texture>(64, 48, TextureFormat::RGBA8, true);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, (x + y) % 2 ? Color::White() : Color::Black());
  }
  r->material->mainTexture = tex;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 3}), Color(0.5f, 0.5f, 0.5f), 0.1f));
  tex->Fill(Color(0, 1, 0));
  tex->Apply();
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 3}), Color(0, 1, 0)));
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, Color(1, 0, 0));
  }
  world->Step(1.0 / 60);
  const Color mixed = PixelOf({0, 0, 3});
  EXPECT_GT(mixed.r, 0.2f);
  EXPECT_GT(mixed.g, 0.2f);
  EXPECT_LT(mixed.b, 0.05f);
}

// Drawn at a little over half its size, a mipmapped texture is read from its half-size level:
// its half-size copy, drawn the same, gives the same frame (what the share panel's preview
// relies on), and the full-size level alone would not.
TEST_F(RenderFrameTest, AHalfSizeCopyDrawsAsTheMipLevelItStandsFor) {
  auto full = std::make_shared<Texture>(108, 122, TextureFormat::RGB8, true);
  for (int y = 0; y < full->height(); ++y) {
    for (int x = 0; x < full->width(); ++x) {
      const bool warp = ((x + y) / 2) % 4 < 2;  // a weave finer than the screen shows
      full->SetPixel(x, y, Color(warp ? 0.9f : 0.1f, static_cast<float>(y) / 121, 0.5f));
    }
  }
  const auto half = full->HalfSize();
  auto flat = std::make_shared<Texture>(108, 122, TextureFormat::RGB8);
  flat->Pixels() = full->Pixels();
  const Texture* drawn = full.get();
  renderer->SetUiSource([&drawn](UiDrawList& list) {
    // 62 x 70 pixels: 0.57 of the texture's size, as the preview shows the photo.
    const Color c(1, 1, 1);
    const UiVertex a{{20, 30, 0}, {0, 0}, c}, b{{20, 100, 0}, {0, 1}, c},
        d{{82, 100, 0}, {1, 1}, c}, e{{82, 30, 0}, {1, 0}, c};
    for (const UiVertex& v : {a, b, d, a, d, e}) list.vertices.push_back(v);
    list.commands.push_back(UiDrawCmd{drawn, 0, 6, false, true});
  });
  auto frame = [&](const Texture& t) {
    drawn = &t;
    world->Step(1.0 / 60);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadScreen(rgb, w, h));
    return rgb;
  };
  const std::vector<uint8_t> mipmapped = frame(*full);
  EXPECT_EQ(frame(*half), mipmapped);
  EXPECT_NE(frame(*flat), mipmapped) << "the weave should alias without the half-size level";
  renderer->SetUiSource(nullptr);
}

TEST_F(RenderFrameTest, SamplingSettingsChangedAfterTheFirstDrawTakeEffect) {
  // Tiled twice across the quad: repeating shows the left column again on the right half,
  // clamped the right half takes the edge texel.
  auto* r = AddQuad("Tex", {0, 0, 3}, 4, Color(1, 1, 1), BlendMode::Opaque, false);
  auto tex = std::make_shared<Texture>(2, 1, TextureFormat::RGB8);
  tex->filterLinear = false;
  tex->SetPixel(0, 0, Color(1, 0, 0));
  tex->SetPixel(1, 0, Color(0, 0, 1));
  r->material->mainTexture = tex;
  r->material->mainTextureScale = {2, 1};
  const Vec3 rightHalfLeftTexel{0.5f, 0, 3};  // u = 1.25
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf(rightHalfLeftTexel), Color(0, 0, 1)));  // clamped
  tex->clampToEdge = false;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf(rightHalfLeftTexel), Color(1, 0, 0)));  // repeated
}

TEST_F(RenderFrameTest, UiScreenPassDrawsOverTheSceneInPixels) {
  AddQuad("Wall", {0, 0, 3}, 10, Color(0, 1, 0), BlendMode::Opaque, false);
  renderer->SetUiSource([](UiDrawList& list) {
    // A 20 x 20 pixel square at the bottom-left corner.
    const Color c(1, 1, 1);
    const UiVertex a{{0, 0, 0}, {0, 0}, c}, b{{0, 20, 0}, {0, 1}, c}, d{{20, 20, 0}, {1, 1}, c},
        e{{20, 0, 0}, {1, 0}, c};
    for (const UiVertex& v : {a, b, d, a, d, e}) list.vertices.push_back(v);
    list.commands.push_back(UiDrawCmd{nullptr, 0, 6, false});
  });
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelAt(5, 5), Color(1, 1, 1)));
  EXPECT_TRUE(Near(PixelAt(30, 30), Color(0, 1, 0)));
}

TEST_F(RenderFrameTest, UiScreenPassIgnoresTheDepthOfAnElement) {
  renderer->SetUiSource([](UiDrawList& list) {
    // Squares at depths a screen point can carry, before and behind the screen plane.
    const Color c(1, 1, 1);
    for (float z : {2.2f, -7.0f}) {
      const float x = z > 0 ? 0.0f : 40.0f;
      const UiVertex a{{x, 0, z}, {0, 0}, c}, b{{x, 20, z}, {0, 1}, c},
          d{{x + 20, 20, z}, {1, 1}, c}, e{{x + 20, 0, z}, {1, 0}, c};
      const uint32_t first = static_cast<uint32_t>(list.vertices.size());
      for (const UiVertex& v : {a, b, d, a, d, e}) list.vertices.push_back(v);
      list.commands.push_back(UiDrawCmd{nullptr, first, 6, false});
    }
  });
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelAt(5, 5), Color(1, 1, 1)));
  EXPECT_TRUE(Near(PixelAt(45, 5), Color(1, 1, 1)));
}

// Opaque UI drawn under the scene hides the meshes behind it, near as they are, and what the
// UI draws after it still lies over it: the frame is the one the UI pass alone would give.
TEST_F(RenderFrameTest, UiDrawnUnderTheSceneStillCoversItAndLiesUnderLaterUi) {
  AddQuad("Wall", {0, 0, 3}, 10, Color(0, 1, 0), BlendMode::Opaque, false);
  AddQuad("Near", {0, 0, 0.5f}, 0.2f, Color(1, 0, 0), BlendMode::Opaque, false);
  AddQuad("Glass", {0, 0, 0.4f}, 0.2f, Color(0, 0, 1, 0.5f), BlendMode::Transparent, false);
  renderer->SetUiSource([](UiDrawList& list) {
    auto square = [&](float x0, float y0, float size, Color c, bool opaque, bool under) {
      const UiVertex a{{x0, y0, 0}, {0, 0}, c}, b{{x0, y0 + size, 0}, {0, 1}, c},
          d{{x0 + size, y0 + size, 0}, {1, 1}, c}, e{{x0 + size, y0, 0}, {1, 0}, c};
      const auto first = static_cast<uint32_t>(list.vertices.size());
      for (const UiVertex& v : {a, b, d, a, d, e}) list.vertices.push_back(v);
      list.commands.push_back(UiDrawCmd{nullptr, first, 6, false, opaque, under});
    };
    // Over the middle of the screen, where the near quad and the glass are; a smaller one
    // after it, over its corner.
    square(40, 80, 40, Color(1, 1, 1), true, true);
    square(40, 80, 10, Color(1, 1, 0), false, false);
  });
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelAt(60, 100), Color(1, 1, 1)));  // the card, not the near quad
  EXPECT_TRUE(Near(PixelAt(44, 84), Color(1, 1, 0)));   // the later square over the card
  EXPECT_TRUE(Near(PixelAt(10, 10), Color(0, 1, 0)));   // the wall around
}

// The backdrop leaves out the whole pixels under the UI's opaque cover, and only those: with
// the card that makes the cover drawn over it, the frame is the one drawn without the hole.
TEST_F(RenderFrameTest, ABackgroundLeavesOutWhatTheOpaqueUiCovers) {
  MeshRenderer* back = AddQuad("Backdrop", {0, 0, 5}, 40, Color(0, 1, 0), BlendMode::Opaque, false);
  back->material->background = true;
  const Rect cover(10.5f, 20.2f, 30, 15.6f);  // pixels x 11..39, y 21..34 lie inside
  bool card = false, covered = false;
  renderer->SetUiSource([&](UiDrawList& list) {
    if (card) {
      const Color white = Color::White();
      const Vec2 lo = cover.Min(), hi = cover.Max();
      const UiVertex a{{lo.x, lo.y, 0}, {0, 0}, white}, b{{lo.x, hi.y, 0}, {0, 1}, white},
          d{{hi.x, hi.y, 0}, {1, 1}, white}, e{{hi.x, lo.y, 0}, {1, 0}, white};
      for (const UiVertex& v : {a, b, d, a, d, e}) list.vertices.push_back(v);
      list.commands.push_back(UiDrawCmd{nullptr, 0, 6, false, true, true});
    }
    if (covered) list.opaqueCover = cover;
  });
  auto screen = [&] {
    world->Step(1.0 / 60);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadScreen(rgb, w, h));
    return rgb;
  };
  screen();  // all green
  // Blue now, with the cover but not the card: the hole keeps the last frame's green.
  back->material->color = Color(0, 0, 1);
  covered = true;
  screen();
  EXPECT_TRUE(Near(PixelAt(11, 21), Color(0, 1, 0)));
  EXPECT_TRUE(Near(PixelAt(39, 34), Color(0, 1, 0)));
  for (auto [x, y] : {std::pair{10, 21}, {40, 21}, {11, 20}, {39, 35}, {0, 0}, {119, 199}})
    EXPECT_TRUE(Near(PixelAt(x, y), Color(0, 0, 1))) << x << ", " << y;

  card = true;
  const std::vector<uint8_t> withHole = screen();
  covered = false;
  EXPECT_EQ(screen(), withHole);
}

TEST_F(RenderFrameTest, ReadPixelsDropsWhatLiesOutsideTheScreen) {
  AddQuad("Wall", {0, 0, 3}, 10, Color(1, 0, 0), BlendMode::Opaque, false);
  world->Step(1.0 / 60);
  Texture dest(10, 10, TextureFormat::RGBA8);
  dest.Fill(Color(0, 0, 1));
  dest.ClearDirty();
  // Starts 4 pixels left of and below the screen: those columns and rows stay as they were.
  ASSERT_TRUE(renderer->ReadPixels(dest, PixelRect{-4, -4, 10, 10}));
  EXPECT_TRUE(Near(dest.GetPixel(3, 3), Color(0, 0, 1)));
  EXPECT_TRUE(Near(dest.GetPixel(4, 9), Color(1, 0, 0)));
  EXPECT_TRUE(Near(dest.GetPixel(9, 4), Color(1, 0, 0)));
  EXPECT_TRUE(Near(dest.GetPixel(9, 3), Color(0, 0, 1)));
  EXPECT_EQ(dest.DirtyMin(), 4);
  EXPECT_EQ(dest.DirtyMax(), 9);

  // Whole rows of an RGB texture, the photo's case: the rows past the screen's top stay.
  Texture rows(kWidth, 10, TextureFormat::RGB8);
  rows.Fill(Color(0, 0, 1));
  rows.ClearDirty();
  ASSERT_TRUE(renderer->ReadPixels(rows, PixelRect{0, kHeight - 6, kWidth, 10}));
  for (int x : {0, kWidth / 2, kWidth - 1}) {
    EXPECT_TRUE(Near(rows.GetPixel(x, 0), Color(1, 0, 0))) << x;
    EXPECT_TRUE(Near(rows.GetPixel(x, 5), Color(1, 0, 0))) << x;
    EXPECT_TRUE(Near(rows.GetPixel(x, 6), Color(0, 0, 1))) << x;
  }
  EXPECT_EQ(rows.DirtyMin(), 0);
  EXPECT_EQ(rows.DirtyMax(), 5);

  auto whole = renderer->ReadPixels(PixelRect{kWidth - 5, kHeight - 5, 10, 10}, true);
  EXPECT_EQ(whole->format(), TextureFormat::RGB8);
  EXPECT_TRUE(whole->mipmaps());
  EXPECT_TRUE(Near(whole->GetPixel(4, 4), Color(1, 0, 0)));
  EXPECT_TRUE(Near(whole->GetPixel(5, 5), Color(0, 0, 0)));
}

TEST_F(RenderFrameTest, EndOfFrameSequenceReadsTheFrameJustRendered) {
  struct Grabber : Component {
    Renderer* r = nullptr;
    std::shared_ptr<Texture> got;
    Sequence Grab() {
      co_await EndOfFrame{};
      got = r->ReadPixels(PixelRect{0, 0, 4, 4});
    }
    void Start() override { StartSequence(Grab()); }
  };
  AddQuad("Wall", {0, 0, 3}, 10, Color(0, 1, 0), BlendMode::Opaque, false);
  auto* g = world->CreateObject("Grabber")->AddComponent<Grabber>();
  g->r = renderer.get();
  world->Step(1.0 / 60);
  ASSERT_TRUE(g->got);
  EXPECT_TRUE(Near(g->got->GetPixel(1, 1), Color(0, 1, 0)));
}

TEST_F(RenderFrameTest, MissingMaterialDrawsTheMagentaPlaceholder) {
  SceneObject* o = world->CreateObject("Bare");
  o->transform()->localPosition = {0, 0, 3};
  o->AddComponent<MeshRenderer>()->mesh = Mesh::Quad(2, 2);
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({0, 0, 3}), Color(1, 0, 1)));
}

}  // namespace
}  // namespace denim

namespace denim {
namespace {

TEST_F(RenderFrameTest, CullingBackFacesKeepsTheFrontOfAClosedMeshAndDropsTheBack) {
  // A quad facing the camera (-z) shows; the same quad turned round is culled.
  MeshRenderer* front = AddQuad("Front", {-1, 0, 5}, 1, Color(1, 0, 0), BlendMode::Opaque, false);
  MeshRenderer* back = AddQuad("Back", {1, 0, 5}, 1, Color(0, 1, 0), BlendMode::Opaque, false);
  back->transform()->SetEulerAngles({0, 180, 0});
  front->material->cullBack = true;
  back->material->cullBack = true;
  // A cube: its near faces show whichever way it was built.
  SceneObject* cube = world->CreateObject("Cube");
  cube->transform()->localPosition = {0, 1.2f, 5};
  auto* r = cube->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Cube(0.8f);
  r->material = std::make_shared<Material>();
  r->material->color = Color(0, 0, 1);
  r->material->lit = false;
  r->material->cullBack = true;
  world->Step(1.0 / 60);
  EXPECT_TRUE(Near(PixelOf({-1, 0, 5}), Color(1, 0, 0)));
  EXPECT_TRUE(Near(PixelOf({1, 0, 5}), camera->backgroundColor));
  EXPECT_TRUE(Near(PixelOf({0, 1.2f, 5}), Color(0, 0, 1)));
}

// A start warms its renderer up with the draw states its last first frame used. The list
// names each state once, and only the first frame's; a renderer warmed up with it, among
// damaged bytes, draws the same frame, says no GL error and lists the same states.
TEST_F(RenderFrameTest, AFirstFramesDrawStatesWarmUpANewRendererThatDrawsTheSame) {
  test::TraceCapture trace;
  AddFrontLight(1);
  AddQuad("Lit", {-1, 0, 4}, 1, Color(1, 0, 0), BlendMode::Opaque, true);
  AddQuad("LitToo", {1, 0, 4}, 1, Color(0, 1, 0), BlendMode::Opaque, true);
  auto* cloth = AddQuad("Cloth", {0, 1, 4}, 1, Color(1, 1, 1), BlendMode::Opaque, false);
  auto weave = std::make_shared<Texture>(16, 8, TextureFormat::RGB8, true);
  weave->Fill(Color(0.5f, 0.2f, 0.9f));
  cloth->material->mainTexture = weave;
  AddQuad("Glass", {0, -1, 3}, 1, Color(0, 0, 1, 0.5f), BlendMode::Transparent, false);
  auto sticker = std::make_shared<Texture>(6, 6, TextureFormat::RGBA8);
  sticker->Fill(Color(1, 1, 0));
  SceneObject* o = world->CreateObject("Sticker");
  o->transform()->localPosition = {1, -1, 3};
  o->AddComponent<SpriteRenderer>()->sprite = Sprite::FromTexture(sticker);
  EXPECT_TRUE(renderer->FirstFrameStates().empty()) << "before the first frame has ended";
  world->Step(1.0 / 60);
  const std::string states = renderer->FirstFrameStates();
  ASSERT_EQ(states.size() % 4, 0u);
  EXPECT_EQ(states.size() / 4, 4u) << "lit, textured, transparent, the sprite";
  std::vector<uint8_t> first, again;
  int w = 0, h = 0;
  ASSERT_TRUE(renderer->ReadScreen(first, w, h));

  const auto state = [](uint32_t bits) {
    return std::string{static_cast<char>(bits), static_cast<char>(bits >> 8),
                       static_cast<char>(bits >> 16), static_cast<char>(bits >> 24)};
  };
  const std::string damaged = state(0xffffffffu)  // bits no state has
                              + state(0x3)        // a textured batch without a texture
                              + state(0x2 | 1u << 11 | 2u << 13)  // a mip filter, no mipmaps
                              + states + "\x01\x02\x03";          // and a cut-off tail
  renderer = std::make_unique<Renderer>(CreateGlesBackend());
  renderer->Attach(*world);
  renderer->WarmUp(damaged);
  world->Step(1.0 / 60);
  ASSERT_TRUE(renderer->ReadScreen(again, w, h));
  EXPECT_EQ(again, first);
  EXPECT_EQ(renderer->FirstFrameStates(), states) << "what the frame drew, not the warm-up";
  AddQuad("Glow", {0, 0, 2}, 0.5f, Color(1, 1, 1), BlendMode::Additive, false)->material->color.a =
      0.5f;
  world->Step(1.0 / 60);
  EXPECT_EQ(renderer->FirstFrameStates(), states) << "a later frame's states are not the first's";
  for (const auto& line : test::TraceCapture::LogLines()) ADD_FAILURE() << line.dump();
}

// Programs are kept as the driver's binaries in the asset cache. A renderer that loads them
// draws what the one that compiled them drew; a binary the driver refuses, or another
// driver's, is compiled again and replaced, with no GL error said.
TEST_F(RenderFrameTest, KeptProgramBinariesDrawTheSameAndARefusedOneIsCompiledAgain) {
  test::TempDir dir;
  Files::SetRoots(dir / "data", dir / "cache", dir / "pictures");
  test::TraceCapture trace;
  AddFrontLight(1);
  AddQuad("Lit", {-1, 0, 4}, 1, Color(1, 0, 0), BlendMode::Opaque, true);
  auto sticker = std::make_shared<Texture>(6, 6, TextureFormat::RGBA8);
  sticker->Fill(Color(1, 1, 0));
  SceneObject* o = world->CreateObject("Sticker");
  o->transform()->localPosition = {1, -1, 3};
  o->AddComponent<SpriteRenderer>()->sprite = Sprite::FromTexture(sticker);
  const auto frame = [&] {
    renderer = std::make_unique<Renderer>(CreateGlesBackend());
    renderer->Attach(*world);
    world->Step(1.0 / 60);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(renderer->ReadScreen(rgb, w, h));
    return rgb;
  };
  const std::vector<uint8_t> compiled = frame();
  const std::set<std::string> kept = test::ListDir(dir / "cache/assets");
  ASSERT_TRUE(kept.count("program_colour_0.bin") && kept.count("program_colour_1.bin"));
  ASSERT_EQ(std::count_if(kept.begin(), kept.end(),
                          [](const std::string& e) { return e.rfind("program_mesh_", 0) == 0; }),
            1);
  EXPECT_EQ(frame(), compiled) << "drawn with the kept binaries";

  // The payload: the driver's key, a NUL, four bytes of format, the binary.
  constexpr const char* kKey = "program1";
  std::string good;
  ASSERT_TRUE(AssetCache::Read("program_colour_1", kKey, good));
  const size_t binary = good.find('\0') + 1 + 4;
  ASSERT_LT(binary, good.size());
  std::string refused = good;
  std::fill(refused.begin() + static_cast<std::ptrdiff_t>(binary), refused.end(), '\x5a');
  ASSERT_TRUE(AssetCache::Write("program_colour_1", kKey, refused));
  std::string other;
  ASSERT_TRUE(AssetCache::Read("program_colour_0", kKey, other));
  other[0] = static_cast<char>(other[0] ^ 1);
  ASSERT_TRUE(AssetCache::Write("program_colour_0", kKey, other));
  EXPECT_EQ(frame(), compiled) << "compiled again";
  std::string now;
  ASSERT_TRUE(AssetCache::Read("program_colour_1", kKey, now));
  EXPECT_NE(now, refused) << "a refused binary is replaced";
  ASSERT_TRUE(AssetCache::Read("program_colour_0", kKey, now));
  EXPECT_NE(now, other) << "another driver's binary is replaced";
  for (const auto& line : test::TraceCapture::LogLines()) ADD_FAILURE() << line.dump();
}

}  // namespace
}  // namespace denim
