// The frame plan without GL: what is drawn, in which pass and order.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace denim {
namespace {

class RendererPlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.Attach(world);
    world.CreateObject("Camera")->AddComponent<Camera>();
  }
  SceneObject* AddMesh(const std::string& name, float z, BlendMode blend, int queue = 0) {
    SceneObject* o = world.CreateObject(name);
    o->transform()->localPosition = {0, 0, z};
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Quad();
    r->material = std::make_shared<Material>();
    r->material->blend = blend;
    r->material->renderQueue = queue;
    return o;
  }
  std::vector<std::string> Names(const std::vector<DrawItem>& items) {
    std::vector<std::string> out;
    for (const DrawItem& i : items) out.push_back(i.name);
    return out;
  }
  World world;
  Renderer renderer;
};

TEST_F(RendererPlanTest, SplitsPassesAndSortsTransparentBackToFront) {
  AddMesh("NearGlass", 2, BlendMode::Transparent);
  AddMesh("Wall", 9, BlendMode::Opaque);
  AddMesh("FarGlass", 8, BlendMode::Transparent);
  AddMesh("MidGlow", 5, BlendMode::Additive);
  AddMesh("LateGlass", 1, BlendMode::Transparent, 10);  // a later queue draws last anyway
  SceneObject* model = world.CreateObject("Model");
  model->transform()->localPosition = {0, 0, 3};
  model->AddComponent<BlobShadow>();
  world.Step(1.0 / 60);
  const FramePlan& p = renderer.LastPlan();
  EXPECT_EQ(Names(p.opaque), std::vector<std::string>{"Wall"});
  EXPECT_EQ(Names(p.transparent),
            (std::vector<std::string>{"Model", "FarGlass", "MidGlow", "NearGlass", "LateGlass"}));
}

TEST_F(RendererPlanTest, OpaqueDrawsNearestFirstByTheFarSideOfTheirBounds) {
  AddMesh("Far", 9, BlendMode::Opaque);
  AddMesh("Near", 3, BlendMode::Opaque);
  // A floor from under the camera to far beyond the rest: its centre (z 2) is nearer than
  // either, its pixels lie behind what stands on it, so it draws last.
  SceneObject* floor = AddMesh("Floor", 2, BlendMode::Opaque);
  floor->transform()->localPosition = {0, -1, 2};
  floor->transform()->SetEulerAngles({90, 0, 0});
  floor->transform()->localScale = {40, 40, 1};
  AddMesh("LateWall", 1, BlendMode::Opaque, 5);  // a later queue still draws after all
  world.Step(1.0 / 60);
  EXPECT_EQ(Names(renderer.LastPlan().opaque),
            (std::vector<std::string>{"Near", "Far", "Floor", "LateWall"}));
}

TEST_F(RendererPlanTest, BackgroundsDrawFirstFarthestFirst) {
  AddMesh("Near", 3, BlendMode::Opaque);
  AddMesh("Sky", 40, BlendMode::Opaque)->GetComponent<MeshRenderer>()->material->background = true;
  AddMesh("Wall", 20, BlendMode::Opaque)->GetComponent<MeshRenderer>()->material->background = true;
  AddMesh("Far", 9, BlendMode::Opaque);
  world.Step(1.0 / 60);
  EXPECT_EQ(Names(renderer.LastPlan().opaque),
            (std::vector<std::string>{"Sky", "Wall", "Near", "Far"}));
}

TEST_F(RendererPlanTest, ColourIsClearedUnlessBackgroundsFillTheView) {
  Camera::SetScreenSize(120, 200);
  struct Case {
    const char* what;
    Vec3 at;
    Vec3 scale;
    bool background;
    bool cleared;
  };
  // The camera at the origin looks along +z with 60 degrees of view: at z 10 it sees about
  // 7 x 11.5 units.
  const Case cases[] = {
      {"a background wider than the view", {0, 0, 10}, {40, 40, 1}, true, false},
      {"the same quad, not a background", {0, 0, 10}, {40, 40, 1}, false, true},
      {"a background short of one side", {-4, 0, 10}, {10, 40, 1}, true, true},
      {"a background short of the top", {0, -6, 10}, {40, 12, 1}, true, true},
      {"a background behind the camera", {0, 0, -10}, {40, 40, 1}, true, true},
      {"a background beyond the far plane", {0, 0, 2000}, {1e4f, 1e4f, 1}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* o = AddMesh("Backdrop", c.at.z, BlendMode::Opaque);
    o->transform()->localPosition = c.at;
    o->transform()->localScale = c.scale;
    o->GetComponent<MeshRenderer>()->material->background = c.background;
    world.Step(1.0 / 60);
    EXPECT_EQ(renderer.LastPlan().clearColour, c.cleared);
    // Moved to cover the view, then back: the answer follows the backdrop, not the last one.
    o->transform()->localPosition = {0, 0, 10};
    o->transform()->localScale = {40, 40, 1};
    world.Step(1.0 / 60);
    EXPECT_EQ(renderer.LastPlan().clearColour, !c.background);
    o->transform()->localPosition = c.at;
    o->transform()->localScale = c.scale;
    world.Step(1.0 / 60);
    EXPECT_EQ(renderer.LastPlan().clearColour, c.cleared);
    world.Destroy(o);
    world.Step(1.0 / 60);
  }
}

TEST_F(RendererPlanTest, MipmappedTexturesKnowTheirTexelsPerPixel) {
  // 200 pixels high, 60 degrees: 173.2 / d pixels a unit at depth d. A 64-texel texture over
  // a unit quad is 64 texels a unit.
  Camera::SetScreenSize(120, 200);
  struct Case {
    const char* what;
    float z;
    float scale;
    float tiling;
    bool mipmaps;
    float texelsPerPixel;
  };
  const Case cases[] = {
      {"near: magnified", 2, 1, 1, true, 64 * 2 / 173.2f},
      {"far: minified", 8, 1, 1, true, 64 * 8 / 173.2f},
      {"tiled twice", 2, 1, 2, true, 2 * 64 * 2 / 173.2f},
      {"a mesh scaled up", 2, 2, 1, true, 64 * 2 / 173.2f / 2},
      {"no mipmaps", 2, 1, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* o = AddMesh("Cloth", c.z, BlendMode::Opaque);
    o->transform()->localScale = {c.scale, c.scale, c.scale};
    Material& m = *o->GetComponent<MeshRenderer>()->material;
    m.mainTexture = std::make_shared<Texture>(64, 64, TextureFormat::RGBA8, c.mipmaps);
    m.mainTextureScale = {c.tiling, c.tiling};
    world.Step(1.0 / 60);
    ASSERT_EQ(renderer.LastPlan().opaque.size(), 1u);
    EXPECT_NEAR(renderer.LastPlan().opaque[0].texelsPerPixel, c.texelsPerPixel, 0.01f);
    world.Destroy(o);
    world.Step(1.0 / 60);
  }
  // The density is kept a mesh version: coordinates changed and marked are seen, and a mesh
  // whose indices point past its vertices counts as none.
  SceneObject* o = AddMesh("Cloth", 2, BlendMode::Opaque);
  Material& m = *o->GetComponent<MeshRenderer>()->material;
  m.mainTexture = std::make_shared<Texture>(64, 64, TextureFormat::RGBA8, true);
  Mesh& mesh = *o->GetComponent<MeshRenderer>()->mesh;
  world.Step(1.0 / 60);
  EXPECT_NEAR(renderer.LastPlan().opaque[0].texelsPerPixel, 64 * 2 / 173.2f, 0.01f);
  for (Vec2& uv : mesh.uv) uv *= 3.0f;
  mesh.MarkChanged();
  world.Step(1.0 / 60);
  EXPECT_NEAR(renderer.LastPlan().opaque[0].texelsPerPixel, 3 * 64 * 2 / 173.2f, 0.01f);
  mesh.indices.back() = 99;
  mesh.MarkChanged();
  world.Step(1.0 / 60);
  EXPECT_EQ(renderer.LastPlan().opaque[0].texelsPerPixel, 0);
}

TEST_F(RendererPlanTest, SkipsInactiveDisabledAndEmptyRenderers) {
  AddMesh("Hidden", 3, BlendMode::Opaque)->SetActive(false);
  AddMesh("Off", 3, BlendMode::Opaque)->GetComponent<MeshRenderer>()->SetEnabled(false);
  AddMesh("Empty", 3, BlendMode::Opaque)->GetComponent<MeshRenderer>()->mesh = nullptr;
  AddMesh("Shown", 3, BlendMode::Opaque);
  world.Step(1.0 / 60);
  EXPECT_EQ(Names(renderer.LastPlan().opaque), std::vector<std::string>{"Shown"});
}

TEST_F(RendererPlanTest, ReadPixelsWithoutGlFailsQuietly) {
  Texture t(4, 4, TextureFormat::RGB8);
  EXPECT_FALSE(renderer.ReadPixels(t, PixelRect{0, 0, 4, 4}));
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  EXPECT_FALSE(renderer.ReadScreen(rgb, w, h));
}

}  // namespace
}  // namespace denim
