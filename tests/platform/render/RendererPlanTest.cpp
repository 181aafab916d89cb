// The frame plan without GL: what is drawn, in which pass and order.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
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

SceneObject* AddBackdrop(World& world, const std::string& name, float z) {
  SceneObject* o = world.CreateObject(name);
  o->transform()->localPosition = {0, 0, z};
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Quad(20, 20);
  r->material = std::make_shared<Material>();
  r->material->backdrop = true;
  return o;
}

TEST_F(RendererPlanTest, TheBackdropIsPlannedApartFarFirstAndKeyedOnWhatItShows) {
  world.Step(1.0 / 60);
  EXPECT_EQ(renderer.LastPlan().backdropKey, 0u);  // none in the scene
  SceneObject* near = AddBackdrop(world, "NearSweep", 6);
  AddBackdrop(world, "FarWall", 12);
  SceneObject* model = AddMesh("Model", 3, BlendMode::Opaque);
  world.Step(1.0 / 60);
  const FramePlan& p = renderer.LastPlan();
  EXPECT_EQ(Names(p.backdrop), (std::vector<std::string>{"FarWall", "NearSweep"}));
  EXPECT_EQ(Names(p.opaque), std::vector<std::string>{"Model"});

  std::vector<uint64_t> seen{p.backdropKey};
  world.Step(1.0 / 60);
  EXPECT_EQ(p.backdropKey, seen.back()) << "nothing changed";
  model->transform()->localPosition = {0.5f, 0, 3};
  world.Step(1.0 / 60);
  EXPECT_EQ(p.backdropKey, seen.back()) << "what stands in front is not part of it";

  auto* sweep = near->GetComponent<MeshRenderer>();
  auto texture = std::make_shared<Texture>(2, 2);
  Camera* camera = Camera::main.Get();
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"camera moved",
       [&] {
         camera->transform()->localPosition = {0, 0.1f, 0};
       }},
      {"clear colour", [&] { camera->backgroundColor = Color(0.1f, 0.2f, 0.3f); }},
      {"ambient light", [&] { Light::ambient = Color(0.3f, 0.3f, 0.3f); }},
      {"backdrop moved",
       [&] {
         near->transform()->localPosition = {0, 0, 7};
       }},
      {"mesh changed", [&] { sweep->mesh->MarkChanged(); }},
      {"material colour", [&] { sweep->material->color = Color(1, 0.5f, 0.5f); }},
      {"texture given", [&] { sweep->material->mainTexture = texture; }},
      {"texture painted", [&] { texture->Apply(); }},
      {"texture scrolled",
       [&] {
         sweep->material->mainTextureOffset = {0.5f, 0};
       }},
  };
  const Color ambient = Light::ambient;
  for (const auto& [what, change] : changes) {
    change();
    world.Step(1.0 / 60);
    for (uint64_t earlier : seen) EXPECT_NE(p.backdropKey, earlier) << what;
    seen.push_back(p.backdropKey);
  }
  Light::ambient = ambient;
}

// Records how the renderer starts its frames; keeps one backdrop picture like a GPU would.
class RecordingBackend final : public RenderBackend {
 public:
  struct Log {
    int drawnFrames = 0, copiedFrames = 0, backdropDraws = 0, keeps = 0;
    uint64_t kept = 0;
  };
  explicit RecordingBackend(Log& log) : log_(log) {}
  void BeginFrame(int, int, Color) override { ++log_.drawnFrames; }
  bool BeginFrameOnBackdrop(int, int, uint64_t key) override {
    if (key != log_.kept) return false;
    ++log_.copiedFrames;
    return true;
  }
  void KeepBackdrop(uint64_t key) override {
    log_.kept = key;
    if (key) ++log_.keeps;
  }
  void DrawMesh(const Mesh&, const MeshDraw& d) override {
    if (d.backdrop) ++log_.backdropDraws;
  }
  void DrawTriangles(const TriangleBatch&) override {}
  bool ReadPixels(int, int, int, int, uint8_t*) override { return false; }
  void EndFrame() override {}

 private:
  Log& log_;
};

TEST(BackdropPicture, KeptOnceStillCopiedWhileUnchangedAndDroppedWithTheScene) {
  RecordingBackend::Log log;
  World world;
  Renderer renderer(std::make_unique<RecordingBackend>(log));
  renderer.Attach(world);
  world.CreateObject("Camera")->AddComponent<Camera>();
  SceneObject* wall = AddBackdrop(world, "Wall", 10);
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) world.Step(1.0 / 60);
  };
  step(1);  // first sight: drawn, not yet kept
  EXPECT_EQ(log.keeps, 0);
  step(1);  // the same again: drawn and kept
  EXPECT_EQ(log.keeps, 1);
  step(5);  // copied, not drawn
  EXPECT_EQ(log.copiedFrames, 5);
  EXPECT_EQ(log.backdropDraws, 2);

  // A camera that moves every frame is drawn every frame and never pays for a copy.
  Transform* cam = Camera::main->transform();
  for (int i = 1; i <= 4; ++i) {
    cam->localPosition = {0.01f * static_cast<float>(i), 0, 0};
    step(1);
  }
  EXPECT_EQ(log.backdropDraws, 6);
  EXPECT_EQ(log.keeps, 1);
  step(2);  // still again: kept anew, then copied
  EXPECT_EQ(log.keeps, 2);
  EXPECT_EQ(log.copiedFrames, 6);

  renderer.keepBackdrop = false;  // drawn every frame, the picture let go
  step(2);
  EXPECT_EQ(log.copiedFrames, 6);
  EXPECT_EQ(log.kept, 0u);
  renderer.keepBackdrop = true;
  step(3);
  EXPECT_EQ(log.copiedFrames, 7);

  wall->SetActive(false);  // no backdrop: no picture kept
  step(1);
  EXPECT_EQ(log.kept, 0u);
  wall->SetActive(true);
  step(3);
  EXPECT_EQ(log.copiedFrames, 8);

  World::RegisterScene(90, "Empty", [] {});
  world.LoadSceneNow(90);  // a new scene may reuse the old one's addresses
  EXPECT_EQ(log.kept, 0u);
  EXPECT_EQ(log.drawnFrames + log.copiedFrames, 22);
}

}  // namespace
}  // namespace denim
