// A lasting decal on a skinned leg, rendered and read back: it shows over the cloth near and
// far, a ray along -z through its drawn centre (the leg posed since it was placed) hits its
// collider at the picture's centre, and a dab there changes the decal's pixels on screen.
#include <gtest/gtest.h>

#include "GlFixture.h"
#include "SkinnedLeg.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Light.h"
#include "platform/render/PaintCanvas.h"
#include "platform/render/SkinnedDecalSystem.h"
#include "support/PngDump.h"

namespace denim {
namespace {

using testing::GlTest;
using testing::SkinnedLeg;

bool LooksWhite(Color c) {
  return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f;
}
bool LooksGreen(Color c) {
  return c.g > 0.4f && c.g > c.r * 2 && c.g > c.b * 2;
}

class DecalPaintFrameTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    leg = std::make_unique<SkinnedLeg>(*world);
    // The camera at +z looks back along -z at the leg, as the painting stage does.
    SceneObject* cam = world->CreateObject("Camera");
    cam->transform()->localPosition = {0, 0.8f, 1.0f};
    cam->transform()->SetEulerAngles({0, 180, 0});
    camera = cam->AddComponent<Camera>();
    camera->backgroundColor = Color(0.1f, 0.1f, 0.1f);
    camera->fieldOfView = 40;
    SceneObject* light = world->CreateObject("Light");
    light->transform()->SetEulerAngles({0, 180, 0});
    light->AddComponent<Light>()->intensity = 0.8f;
    Light::ambient = Color(0.3f, 0.3f, 0.3f);
    SceneObject* sys = world->CreateObject("Decals", leg->root->transform());
    system = sys->AddComponent<SkinnedDecalSystem>();
    system->skinnedMeshes = {leg->cloth};
  }
  Color PixelOf(Vec3 w) {
    const Vec3 s = camera->WorldToScreenPoint(w);
    return PixelAt(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  void Dump(const char* name) {
    Texture rgba(kWidth, kHeight);
    renderer->ReadPixels(rgba, PixelRect{0, 0, kWidth, kHeight});
    test::DumpPng(rgba, name);
  }

  std::unique_ptr<SkinnedLeg> leg;
  Camera* camera = nullptr;
  SkinnedDecalSystem* system = nullptr;
};

TEST_F(DecalPaintFrameTest, DabAtTheRayHitChangesTheDecalOnScreen) {
  DecalType type;
  type.picture = std::make_shared<Texture>(64, 64);
  type.picture->Fill(Color::White());
  type.size = {0.12f, 0.12f};
  world->Step(1.0 / 60);
  const Ray ray = camera->ScreenPointToRay({kWidth * 0.5f, kHeight * 0.5f});
  SceneObject* decal =
      system->CreateDecal(type, ray.origin, ray.direction, camera->transform()->Up());
  ASSERT_NE(decal, nullptr);
  // The game's paint target: a collider child holding the decal's mesh, then a canvas.
  SceneObject* holder = world->CreateObject("MeshCollder");
  holder->transform()->SetParent(decal->transform(), true);
  holder->transform()->SetPosition(decal->transform()->Position());
  holder->AddComponent<MeshCollider>()->sharedMesh =
      decal->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
  holder->transform()->localRotation = decal->transform()->localRotation;
  auto* canvas = decal->AddComponent<PaintCanvas>();

  leg->Swing(12);  // the leg moved since the sticker was placed
  world->Step(1.0 / 60);
  Mesh posed;
  decal->GetComponent<SkinnedMeshRenderer>()->BakeMesh(posed);
  size_t mid = 0;
  for (size_t i = 0; i < posed.uv.size(); ++i) {
    if (glm::distance(posed.uv[i], Vec2(0.5f)) < glm::distance(posed.uv[mid], Vec2(0.5f))) mid = i;
  }
  const Vec3 centre = decal->transform()->TransformPoint(posed.positions[mid]);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(centre + Vec3(0, 0, 0.5f), {0, 0, -1}, hit));
  EXPECT_EQ(hit.object, holder);
  EXPECT_NEAR(hit.textureCoord2.x, 0.5f, 0.02f);
  EXPECT_NEAR(hit.textureCoord2.y, 0.5f, 0.02f);

  const Color before = PixelOf(hit.point);
  EXPECT_TRUE(LooksWhite(before)) << before.r << " " << before.g << " " << before.b;
  Brush brush;
  brush.color = Color(0, 0.9f, 0, 1);
  brush.size = 0.3f;
  ASSERT_TRUE(canvas->Paint(brush, hit.textureCoord2));
  world->Step(1.0 / 60);
  Dump("decal_painted_near");
  const Color after = PixelOf(hit.point);
  EXPECT_TRUE(LooksGreen(after)) << after.r << " " << after.g << " " << after.b;
  // Beside the dab the sticker is as it was.
  size_t corner = 0;
  for (size_t i = 0; i < posed.uv.size(); ++i) {
    if (glm::distance(posed.uv[i], Vec2(0.5f)) > glm::distance(posed.uv[corner], Vec2(0.5f)))
      corner = i;
  }
  const Vec3 side = decal->transform()->TransformPoint(posed.positions[corner]);
  EXPECT_TRUE(LooksWhite(PixelOf(glm::mix(hit.point, side, 0.7f))));

  // From further off the decal still wins over the cloth it lies on.
  camera->transform()->localPosition = {0, 0.8f, 4.0f};
  world->Step(1.0 / 60);
  Dump("decal_painted_far");
  const Color far = PixelOf(hit.point);
  EXPECT_TRUE(LooksGreen(far)) << far.r << " " << far.g << " " << far.b;
}

}  // namespace
}  // namespace denim
