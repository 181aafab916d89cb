// The model's meshes and walk, her materials, and rendered frames of her (written to /tmp for
// a look: model.png from the front, model_walk*.png mid-stride, model_back.png, stage.png).
#include "content/Model3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/Camera.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/Animator.h"
#include "platform/render/Light.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {
namespace {

// Checks the model first as data and then as pixels. The tests on this fixture build her in a
// plain World, bake her skinned meshes and compare bones, weights, UVs, poses and materials
// without drawing. The render fixture further down opens one window for its whole suite, gives
// each test a fresh renderer and world, and reads the frame back. In the data tests the animator
// stays disabled, so a pose changes only when a test calls Sample; the catwalk test enables it and
// lets world steps play the clip.
class Model3DTest : public ::testing::Test {
 protected:
  World world;
};

// Twice the signed area of the triangle a, b, p. For a (0,0), b (1,0) and p (0,1) it is 1, and
// with p at (0,-1) it is -1, so the sign tells on which side of the line a-b the point lies. The
// unwrap test uses it both for winding and for point-in-triangle.
float Cross2(Vec2 a, Vec2 b, Vec2 p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

TEST_F(Model3DTest, BuildsTheSkeletonAndBothSkinnedMeshes) {
  ModelParts m = BuildModel(nullptr, "Model");
  ASSERT_TRUE(m.root && m.body && m.jeans && m.animator);
  for (const char* path : {"Hips", "Hips/ThighL", "Hips/ThighL/ShinL", "Hips/ThighR",
                           "Hips/ThighR/ShinR", "Hips/Spine/Chest/ArmL"}) {
    EXPECT_NE(m.root->transform()->Find(path), nullptr) << path;
  }
  // A disabled animator leaves her in the bind pose until something samples or enables it.
  EXPECT_FALSE(m.animator->enabled());
  EXPECT_EQ(m.body->material, BodyMaterial(0));
  EXPECT_EQ(m.jeans->material, JeansMaterial(0));
  for (SkinnedMeshRenderer* r : {m.body, m.jeans}) {
    std::string why;
    EXPECT_TRUE(r->sharedMesh->Validate(&why)) << why;
    // Bone i is paired with bind pose i, so the two lists must have equal length.
    EXPECT_EQ(r->bones.size(), r->sharedMesh->bindPoses.size());
  }
  const Bounds b = m.body->sharedMesh->ComputeBounds();
  EXPECT_NEAR(b.min.y, 0, 0.01f);
  EXPECT_NEAR(b.max.y, Model3D::kModelHeight, 0.04f);
  const Bounds j = m.jeans->sharedMesh->ComputeBounds();
  EXPECT_GT(j.min.y, 0.05f);
  EXPECT_LT(j.max.y, 1.05f);
  // Made once: a second model shares the meshes.
  ModelParts again = BuildModel(nullptr, "Again");
  // These compare identity, not contents: an equal copy of the mesh or clip would fail.
  EXPECT_EQ(again.jeans->sharedMesh, m.jeans->sharedMesh);
  EXPECT_EQ(again.animator->clip, m.animator->clip);
}

TEST_F(Model3DTest, EveryVertexWeightSumsToOne) {
  for (const MeshPtr& mesh : {ModelBodyMesh(), ModelJeansMesh()}) {
    ASSERT_EQ(mesh->boneWeights.size(), mesh->VertexCount()) << mesh->name;
    for (const BoneWeight& w : mesh->boneWeights) {
      float sum = 0;
      // All four slots are checked, even those of zero weight, so an unused slot must still hold a
      // valid bone index.
      for (int i = 0; i < 4; ++i) {
        EXPECT_GE(w.bone[i], 0);
        EXPECT_LT(w.bone[i], static_cast<int>(mesh->bindPoses.size()));
        sum += w.weight[i];
      }
      // An assert, so that the first bad vertex ends the test instead of each one reporting.
      ASSERT_NEAR(sum, 1, 1e-5f) << mesh->name;
    }
  }
}

// Every triangle of the second UV set stays in 0..1, front (facing -z) in the left half and
// back in the right, and no two triangles cover the same spot (checked on a fine grid).
TEST_F(Model3DTest, JeansSecondUvUnwrapsWithoutOverlap) {
  // The reference outlives the handle it was taken from, so it relies on the mesh being kept after
  // the call, as a shared mesh is.
  const Mesh& m = *ModelJeansMesh();
  ASSERT_EQ(m.uv2.size(), m.VertexCount());
  ASSERT_EQ(m.uv.size(), m.VertexCount());
  // Each grid cell is 1/400 = 0.0025 wide; an overlap too thin to contain a cell centre goes
  // unnoticed.
  const int n = 400;
  std::vector<uint8_t> hits(n * n, 0);
  // Written as t + 2 < size so that an empty list or an incomplete last triangle is never read
  // past its end.
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec2 p[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = m.uv2[m.indices[t + k]];
      ASSERT_GE(p[k].x, 0);
      ASSERT_LE(p[k].x, 1);
      ASSERT_GE(p[k].y, 0);
      ASSERT_LE(p[k].y, 1);
    }
    const Vec2 uvCentre = (p[0] + p[1] + p[2]) / 3.0f;
    // Faces at the very side seams are edge-on; judge the clearly front or back ones.
    const Vec3 n0 = m.normals[m.indices[t]];
    // The first corner's normal stands for the whole triangle. Normals with z between -0.3 and 0.3
    // get neither check.
    if (n0.z < -0.3f) {
      EXPECT_LT(uvCentre.x, 0.5f) << "front face in the back region";
    }
    if (n0.z > 0.3f) {
      EXPECT_GT(uvCentre.x, 0.5f) << "back face in the front region";
    }
    const float area = Cross2(p[0], p[1], p[2]);
    // With almost no area a triangle covers no cell centre, and its sign could not be relied on
    // for the winding.
    if (std::abs(area) < 1e-9f) continue;  // degenerate at a pole
    const int x0 =
        std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}) * n)));
    // The clamp matters at the border: a corner at x = 1 gives ceil(400) = 400, one past the last
    // column, 399.
    const int x1 =
        std::min(n - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}) * n)));
    const int y0 =
        std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}) * n)));
    const int y1 =
        std::min(n - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}) * n)));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const Vec2 q((x + 0.5f) / n, (y + 0.5f) / n);
        // Triangles may wind either way in UV space. Multiplying by the area's sign makes all
        // three edge tests positive for an inside point in both cases.
        const float s = area > 0 ? 1.0f : -1.0f;
        // The margin leaves out centres lying on an edge. Without it, two neighbours sharing that
        // edge could both claim the cell and be reported as an overlap.
        const float e = 1e-7f;
        if (s * Cross2(p[0], p[1], q) > e && s * Cross2(p[1], p[2], q) > e &&
            s * Cross2(p[2], p[0], q) > e) {
          // The post-increment compares the old count and marks the cell in one go. A second hit
          // ends the test, so cells hold only 0 or 1.
          ASSERT_EQ(hits[y * n + x]++, 0) << "uv2 overlap at " << q.x << ", " << q.y;
        }
      }
    }
  }
  // The unwrap covers a good share of the square (room for paint without waste).
  int covered = 0;
  // Since each cell is 0 or 1, the sum is the number of covered cells; a third of the grid is
  // 53333.
  for (uint8_t h : hits) covered += h;
  EXPECT_GT(covered, n * n / 3);
}

TEST_F(Model3DTest, WalkSwingsTheLegsCarriesHerTowardsTheCameraAndEndsInAPose) {
  ModelParts m = BuildModel(nullptr, "Model");
  Transform* thigh = m.root->transform()->Find("Hips/ThighL");
  Transform* hips = m.root->transform()->Find("Hips");
  Transform* arm = m.root->transform()->Find("Hips/Spine/Chest/ArmL");
  Mesh bind;
  m.jeans->BakeMesh(bind);
  // Copies, because Sample overwrites the transforms that these are later compared with.
  const Quat rest = thigh->localRotation;
  const Quat hipsRest = hips->localRotation;
  m.animator->Sample(Model3D::kWalkLength / 2);
  // Multiplying by the inverse of the rest rotation leaves just the turn made since then, whose
  // angle is the swing.
  EXPECT_GT(std::abs(glm::angle(thigh->localRotation * glm::inverse(rest))), glm::radians(8.0f));
  Mesh stride;
  m.jeans->BakeMesh(stride);
  ASSERT_EQ(stride.VertexCount(), bind.VertexCount());
  float moved = 0;
  for (size_t i = 0; i < bind.VertexCount(); ++i) {
    moved = std::max(moved, glm::length(stride.positions[i] - bind.positions[i]));
  }
  EXPECT_GT(moved, 0.3f);  // she walked, and the legs bent
  // Towards -z, the walk distance, then a pose held to the clip's end and after: the hips
  // turned and the left arm out, still front on (under 15 degrees of turn).
  const float end = Model3D::kWalkLength + Model3D::kPoseLength;
  // Sampling a second past the end shows that the clip holds its last pose instead of wrapping to
  // the start.
  m.animator->Sample(end + 1);
  EXPECT_NEAR(hips->localPosition.z, -Model3D::kWalkDistance, 0.01f);
  const float turn = std::abs(glm::angle(hips->localRotation * glm::inverse(hipsRest)));
  EXPECT_GT(turn, glm::radians(6.0f));
  EXPECT_LT(turn, glm::radians(15.0f));
  // Unlike the thigh and hips, the arm is measured from no rotation at all, not from a saved rest.
  EXPECT_GT(std::abs(glm::angle(arm->localRotation)), glm::radians(20.0f));
  EXPECT_FALSE(WalkClip()->loop);
  EXPECT_NEAR(WalkClip()->length, end, 1e-4f);
  // Feet stay near the ground all the way (no sinking, no floating), pose included.
  for (float t = 0; t <= end + 0.05f; t += 0.1f) {
    // The loop's extra 0.05 is half a step, so rounding in the repeated 0.1 additions cannot drop
    // the sample at the end.
    m.animator->Sample(t);
    Mesh body;
    m.body->BakeMesh(body);
    // Only the lowest vertex is tested, so one foot may lift as long as the other stays on the
    // ground.
    EXPECT_NEAR(body.ComputeBounds().min.y, 0, 0.01f) << "at " << t;
  }
}

TEST_F(Model3DTest, MaterialsAreCachedAndDistinct) {
  // These minimums also make the fixed indices used below, up to swatch 3, distinct entries rather
  // than wrapped ones.
  ASSERT_GE(BodyVariantCount(), 3);
  ASSERT_GE(JeansColourCount(), 6);
  EXPECT_EQ(BodyMaterial(1), BodyMaterial(1));
  EXPECT_NE(BodyMaterial(0), BodyMaterial(1));
  EXPECT_NE(BodyMaterial(0)->mainTexture, BodyMaterial(1)->mainTexture);
  EXPECT_EQ(BodyMaterial(BodyVariantCount()), BodyMaterial(0));  // wraps
  // Negative indices wrap too: with three variants -1 means 2, where a plain C++ remainder would
  // stay -1.
  EXPECT_EQ(BodyMaterial(-1), BodyMaterial(BodyVariantCount() - 1));
  for (int i = 0; i < JeansColourCount(); ++i) {
    EXPECT_EQ(JeansMaterial(i), JeansMaterial(i));
    EXPECT_TRUE(JeansMaterial(i)->mainTexture);
    // Comparing with lower indices only meets each pair once.
    for (int k = 0; k < i; ++k) EXPECT_NE(JeansSwatch(i), JeansSwatch(k));
  }
  // Indigo reads darker than light wash, black darkest, white lightest.
  auto lum = [](Color c) { return c.r + c.g + c.b; };
  // Together the three comparisons order the swatches 2, 0, 1, 3 from dark to light.
  EXPECT_LT(lum(JeansSwatch(0)), lum(JeansSwatch(1)));
  EXPECT_LT(lum(JeansSwatch(2)), lum(JeansSwatch(0)));
  EXPECT_GT(lum(JeansSwatch(3)), lum(JeansSwatch(1)));
  for (int i = 0; i < BodyVariantCount(); ++i) {
    SpritePtr s = AvatarPortrait(i);
    ASSERT_TRUE(s && s->texture);
    EXPECT_EQ(s, AvatarPortrait(i));
    EXPECT_GT(s->texture->GetPixel(128, 128).a, 0.9f);  // the face
    EXPECT_LT(s->texture->GetPixel(1, 1).a, 0.1f);      // outside the disc
    std::string png;
    ASSERT_TRUE(EncodePng(*s->texture, png));
    std::ofstream("/tmp/avatar" + std::to_string(i) + ".png", std::ios::binary) << png;
  }
}

// --- rendered frames ------------------------------------------------------------------------

// Its own offscreen window, larger than the render tests' so a look at the frames tells
// something.
class Model3DRenderTest : public ::testing::Test {
 public:
  // The window and Camera::SetScreenSize must use the same size, or projected points would not
  // match the pixels read back.
  static constexpr int kShotW = 360;
  static constexpr int kShotH = 640;

  static void SetUpTestSuite() {
    window_ = new Window();
    std::string error;
    // The error is kept for SetUp to assert on, so each test fails with the reason before it
    // touches GL.
    if (!window_->Open(WindowSettings{kShotW, kShotH, true, false}, error)) openError_ = error;
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(openError_.empty()) << openError_;
    Camera::SetScreenSize(kShotW, kShotH);
    renderer = std::make_unique<Renderer>(CreateGlesBackend());
    world = std::make_unique<World>();
    renderer->Attach(*world);
    SceneObject* light = world->CreateObject("Light");
    light->transform()->SetEulerAngles({40, 25, 0});
    light->AddComponent<Light>()->intensity = 0.75f;
    // Ambient is a static of Light, not a property of this light or world.
    Light::ambient = Color(0.52f, 0.50f, 0.55f);
  }
  void TearDown() override {
    // The world goes first, while the renderer it was attached to still exists.
    world.reset();
    renderer.reset();
  }

  // Reads the frame already drawn, so a Shot has to come before it.
  Color PixelAt(int x, int y) {
    return renderer->ReadPixels(PixelRect{x, y, 1, 1})->GetPixel(0, 0);
  }

  // Renders and writes the frame (the GL viewport is the fixture's).
  void Shot(const std::string& path) {
    // The step draws the frame, and also moves running animations on by a sixtieth of a second.
    world->Step(1.0 / 60);
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    // A failed assert here returns from Shot only; the calling test carries on.
    ASSERT_TRUE(renderer->ReadScreen(rgb, w, h));
    std::string png;
    ASSERT_TRUE(EncodePng(rgb.data(), w, h, 3, true, png));
    std::ofstream(path, std::ios::binary) << png;
  }

  Camera* AddCamera(Vec3 at, Vec3 lookAt, float fov) {
    SceneObject* o = world->CreateObject("Camera");
    o->transform()->localPosition = at;
    // Aims from the current position, so the position has to be set first.
    o->transform()->LookAt(lookAt);
    Camera* c = o->AddComponent<Camera>();
    c->fieldOfView = fov;
    return c;
  }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;

 private:
  static inline Window* window_ = nullptr;
  static inline std::string openError_;
};

TEST_F(Model3DRenderTest, ModelFromTheFrontCoversTheMiddleInHerColours) {
  BuildStudioBackdrop(nullptr);
  ModelParts m = BuildModel(nullptr, "Model");
  Camera* cam = AddCamera({0, 1.0f, -3.2f}, {0, 0.9f, 0}, 38);
  Shot("/tmp/model.png");
  // The jeans at the knees are blue-ish (indigo), the backdrop behind her is not.
  const Vec3 knee = cam->WorldToScreenPoint({0.09f, 0.5f, -0.07f});
  // The point sits slightly in front of the leg's axis, on the side facing the camera; the casts
  // drop the fraction to get a pixel index.
  const Color c = PixelAt(static_cast<int>(knee.x), static_cast<int>(knee.y));
  EXPECT_GT(c.b, c.r + 0.08f);
  const Vec3 side = cam->WorldToScreenPoint({0.48f, 0.5f, 0});
  const Color bg = PixelAt(static_cast<int>(side.x), static_cast<int>(side.y));
  EXPECT_GT(bg.r, 0.6f);

  for (int i = 1; i < BodyVariantCount(); ++i) {
    m.body->material = BodyMaterial(i);
    // Offset by one from the body, so variant 1 wears jeans 2. These frames are for looking at and
    // have no colour checks.
    m.jeans->material = JeansMaterial(i + 1);
    Shot("/tmp/model_variant" + std::to_string(i) + ".png");
  }
  m.body->material = BodyMaterial(0);
  m.jeans->material = JeansMaterial(0);
  m.root->transform()->SetEulerAngles({0, 180, 0});
  Shot("/tmp/model_back.png");
  m.root->transform()->SetEulerAngles({0, 90, 0});
  m.animator->Sample(1.25f);
  // Turned by 90 degrees, her walk along local -z runs along world -x. If the hips are at z =
  // -0.6, the root moves to x = 0.6 and they end at x = 0, centred in view. Sample must come
  // first, since it sets the hips' position.
  m.root->transform()->localPosition = {-m.root->transform()->Find("Hips")->localPosition.z, 0, 0};
  Shot("/tmp/model_walk_side.png");
}

TEST_F(Model3DRenderTest, WalkFramesAndTheCatwalk) {
  SceneObject* stage = world->CreateObject("Stage");
  BuildRunway(stage->transform());
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 6; ++i) {
      for (float side : {-1.0f, 1.0f}) {
        const Color colours[] = {Color::Hex(0xF7A8C4), Color::Hex(0xA8D8F0), Color::Hex(0xC5B3F0),
                                 Color::Hex(0xFFD68A), Color::Hex(0x9EE0C8)};
        // Neighbours differ in colour: i = 3 in the second row on the right gives (3 + 2 + 1) % 5
        // = 1.
        SceneObject* f =
            BuildAudienceFigure(stage->transform(), colours[(i + row * 2 + (side > 0)) % 5]);
        f->transform()->localPosition = {side * (row ? Runway::kRow2X : Runway::kRow1X), 0,
                                         0.3f + i * 1.3f + row * 0.6f};
        // The left side turns by 90 and the right by -90, pointing each figure's local +z at the
        // runway's middle.
        f->transform()->SetLocalEulerAngles({0, side * -90, 0});
      }
    }
  }
  ModelParts m = BuildModel(stage->transform(), "Model");
  m.root->transform()->localPosition = {0, 0, 7.5f};
  AddCamera({0, 1.5f, 0.2f}, {0, 0.8f, 6.0f}, 50);
  // From here world steps play the clip, in place of explicit Sample calls.
  m.animator->SetEnabled(true);
  Shot("/tmp/stage0.png");
  for (int f = 0; f < 80; ++f) world->Step(1.0 / 60);
  Shot("/tmp/stage1.png");
  // By now 82 steps have run, two of them inside Shot, about 1.37 s of walking. The world position
  // is used because the root itself stays at 7.5.
  EXPECT_LT(m.root->transform()->Find("Hips")->Position().z, 7.5f - 1.0f);
  for (int f = 0; f < 100; ++f) world->Step(1.0 / 60);
  Shot("/tmp/stage2.png");
}

}  // namespace
}  // namespace denim
