// Linear blend skinning, as math and through a skeleton of Transforms.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Skinning.h"

namespace denim {
namespace {

void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Three vertices: one on bone 0, one on bone 1, one split half and half.
Mesh ThreeVertexMesh() {
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 2, 0}, {1, 1, 0}};
  m.normals = {{0, 0, -1}, {0, 0, -1}, {1, 0, 0}};
  m.indices = {0, 1, 2};
  m.boneWeights = {BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}}, BoneWeight{{1, 0, 0, 0}, {1, 0, 0, 0}},
                   BoneWeight{{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}}};
  m.bindPoses = {Mat4(1), Mat4(1)};
  return m;
}

TEST(SkinningTest, BlendsBoneMatricesByWeight) {
  const Mesh m = ThreeVertexMesh();
  const Mat4 skin[2] = {Mat4(1), glm::translate(Mat4(1), Vec3(0, 0, 4))};
  std::vector<Vec3> pos, nrm;
  SkinVertices(m, skin, pos, nrm);
  ExpectVec(pos[0], {0, 0, 0});
  ExpectVec(pos[1], {0, 2, 4});
  ExpectVec(pos[2], {1, 1, 2});
}

TEST(SkinningTest, RotatesNormalsAndKeepsThemUnitLength) {
  const Mesh m = ThreeVertexMesh();
  const Mat4 rot = glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(0, 1, 0));
  const Mat4 skin[2] = {rot, rot};
  std::vector<Vec3> pos, nrm;
  SkinVertices(m, skin, pos, nrm);
  ExpectVec(nrm[2], rot * Vec4(1, 0, 0, 0));
  for (const Vec3& n : nrm) EXPECT_NEAR(glm::length(n), 1, 1e-5);
}

TEST(SkinningTest, MissingBonesAndWeightsKeepTheBindPose) {
  Mesh m = ThreeVertexMesh();
  m.boneWeights[2] = BoneWeight{{0, 7, 0, 0}, {0.5f, 0.5f, 0, 0}};  // bone 7 does not exist
  const Mat4 skin[2] = {glm::translate(Mat4(1), Vec3(2, 0, 0)), Mat4(1)};
  std::vector<Vec3> pos, nrm;
  SkinVertices(m, skin, pos, nrm);
  ExpectVec(pos[2], {2, 1, 0});  // half moved by bone 0, half held in place
  m.boneWeights.clear();
  SkinVertices(m, skin, pos, nrm);
  ExpectVec(pos[0], {0, 0, 0});
}

TEST(SkinningTest, RendererSkinsFromTransformsIntoItsLocalSpace) {
  World world;
  SceneObject* body = world.CreateObject("Body");
  body->transform()->localPosition = {10, 0, 0};  // the renderer's own placement
  SceneObject* hips = world.CreateObject("Hips", body->transform());
  SceneObject* shin = world.CreateObject("Shin", hips->transform());
  shin->transform()->localPosition = {0, 1, 0};
  auto mesh = std::make_shared<Mesh>(ThreeVertexMesh());
  // Bind poses: bone space from mesh space at the rest pose.
  mesh->bindPoses = {
      glm::inverse(hips->transform()->LocalToWorld()) * body->transform()->LocalToWorld(),
      glm::inverse(shin->transform()->LocalToWorld()) * body->transform()->LocalToWorld()};
  auto* smr = body->AddComponent<SkinnedMeshRenderer>();
  smr->sharedMesh = mesh;
  smr->bones = {hips->transform(), shin->transform()};

  Mesh baked;
  smr->BakeMesh(baked);
  ExpectVec(baked.positions[1], {0, 2, 0});  // rest pose: unchanged, in local space

  // Bend the shin 90 degrees about x at its joint (y = 1): the tip (0, 2, 0) swings to z.
  shin->transform()->SetLocalEulerAngles({90, 0, 0});
  smr->BakeMesh(baked);
  ExpectVec(baked.positions[0], {0, 0, 0});
  ExpectVec(baked.positions[1], {0, 1, 1}, 1e-4f);
  EXPECT_EQ(baked.indices, mesh->indices);
  EXPECT_EQ(baked.boneWeights.size(), 3u);

  // A destroyed bone holds its vertices in the bind pose.
  world.Destroy(shin);
  world.Step(1.0 / 60);
  smr->BakeMesh(baked);
  ExpectVec(baked.positions[1], {0, 2, 0});
}

// The renderer's per-frame skin: a pose that did not move keeps the mesh (and its version, so
// no upload); a moved bone or an edited source mesh skins again.
TEST(SkinningTest, FrameSkinIsRedoneOnlyWhenThePoseOrTheMeshChanged) {
  World world;
  SceneObject* body = world.CreateObject("Body");
  SceneObject* hips = world.CreateObject("Hips", body->transform());
  SceneObject* shin = world.CreateObject("Shin", hips->transform());
  shin->transform()->localPosition = {0, 1, 0};
  auto mesh = std::make_shared<Mesh>(ThreeVertexMesh());
  mesh->bindPoses = {glm::inverse(hips->transform()->LocalToWorld()),
                     glm::inverse(shin->transform()->LocalToWorld())};
  auto* smr = body->AddComponent<SkinnedMeshRenderer>();
  smr->sharedMesh = mesh;
  smr->bones = {hips->transform(), shin->transform()};

  const Mesh* m = smr->SkinnedForFrame(1);
  ASSERT_TRUE(m);
  const uint64_t first = m->version;
  EXPECT_EQ(smr->SkinnedForFrame(2)->version, first);  // nothing moved

  shin->transform()->SetLocalEulerAngles({90, 0, 0});
  m = smr->SkinnedForFrame(3);
  EXPECT_GT(m->version, first);
  ExpectVec(m->positions[1], {0, 1, 1}, 1e-4f);
  const uint64_t bent = m->version;

  mesh->positions[1] = {0, 3, 0};
  mesh->MarkChanged();
  m = smr->SkinnedForFrame(4);
  EXPECT_GT(m->version, bent);
  ExpectVec(m->positions[1], {0, 1, 2}, 1e-4f);

  // Another mesh of the same version and size is skinned afresh too.
  auto other = std::make_shared<Mesh>(ThreeVertexMesh());
  other->bindPoses = mesh->bindPoses;
  other->version = mesh->version;
  smr->sharedMesh = other;
  m = smr->SkinnedForFrame(5);
  ExpectVec(m->positions[1], {0, 1, 1}, 1e-4f);
}

}  // namespace
}  // namespace denim
