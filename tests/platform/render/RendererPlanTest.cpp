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
