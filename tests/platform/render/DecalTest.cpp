// Lasting decals and the preview projector on a skinned leg: where the decal lands and how
// its picture is turned, that it follows the skeleton, its own material and texture, the hook,
// a miss, and the collider of a decal hit where the decal is drawn.
#include <gtest/gtest.h>

#include "SkinnedLeg.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/SkinnedDecalSystem.h"

namespace denim {
namespace {

using testing::SkinnedLeg;

// The vertex whose picture coordinate is nearest `uv`.
size_t NearestUv(const Mesh& m, Vec2 uv) {
  size_t best = 0;
  for (size_t i = 1; i < m.uv.size(); ++i) {
    if (glm::distance(m.uv[i], uv) < glm::distance(m.uv[best], uv)) best = i;
  }
  return best;
}

// Distance of a point from the axis of the thigh's part of the leg, in its current pose.
float FromThighAxis(const SkinnedLeg& leg, Vec3 p) {
  const Vec3 top = leg.thigh->Position();
  const Vec3 down = glm::normalize(leg.thigh->TransformDirection({0, -1, 0}));
  const Vec3 d = p - top;
  return glm::length(d - down * glm::dot(d, down));
}

class DecalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* o = world.CreateObject("Decals", leg.root->transform());
    system = o->AddComponent<SkinnedDecalSystem>();
    system->skinnedMeshes = {leg.cloth};
    system->onDecalObjectCreated = [this](SceneObject* d) { hooked.push_back(d); };
    picture = std::make_shared<Texture>(32, 32);
    picture->Fill(Color(1, 1, 1, 1));
    type.name = "Star";
    type.picture = picture;
    type.size = {0.1f, 0.1f};
  }
  // A decal on the front of the thigh (the side facing -z), shot along +z.
  SceneObject* DecalAt(float y, Vec3 up = {0, 1, 0}) {
    return system->CreateDecal(type, {0, y, -2}, {0, 0, 1}, up);
  }

  World world;
  SkinnedLeg leg{world};
  SkinnedDecalSystem* system = nullptr;
  std::vector<SceneObject*> hooked;
  TexturePtr picture;
  DecalType type;
};

TEST_F(DecalTest, DecalLiesOnTheClothWithThePictureUprightAndCentred) {
  SceneObject* d = DecalAt(0.85f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->transform()->Parent(), system->transform());
  ASSERT_EQ(hooked, std::vector<SceneObject*>{d});
  auto* r = d->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  Mesh posed;
  r->BakeMesh(posed);
  ASSERT_GT(posed.TriangleCount(), 4u);
  std::string why;
  EXPECT_TRUE(posed.Validate(&why)) << why;
  EXPECT_EQ(r->sharedMesh->uv, r->sharedMesh->uv2);
  const Mat4 toWorld = d->transform()->LocalToWorld();
  for (size_t i = 0; i < posed.VertexCount(); ++i) {
    const Vec3 w = Vec3(toWorld * Vec4(posed.positions[i], 1));
    const Vec2 uv = posed.uv[i];
    ASSERT_GE(uv.x, -1e-4f);
    ASSERT_LE(uv.x, 1 + 1e-4f);
    // The picture's right is the viewer's right (+x), its up is up, and it spans its size.
    EXPECT_NEAR(w.x, (uv.x - 0.5f) * 0.1f, 1e-3f);
    EXPECT_NEAR(w.y, 0.85f + (uv.y - 0.5f) * 0.1f, 1e-3f);
    // On the front of the leg, just off the cloth.
    EXPECT_LT(w.z, 0);
    EXPECT_NEAR(FromThighAxis(leg, w), SkinnedLeg::kRadius + 0.0015f, 2e-3f);
    const BoneWeight& bw = r->sharedMesh->boneWeights[i];
    EXPECT_NEAR(bw.weight[0] + bw.weight[1] + bw.weight[2] + bw.weight[3], 1, 1e-5f);
  }
  const Vec3 centre = Vec3(toWorld * Vec4(posed.positions[NearestUv(posed, {0.5f, 0.5f})], 1));
  EXPECT_NEAR(glm::distance(centre, Vec3(0, 0.85f, -SkinnedLeg::kRadius)), 0, 0.01f);
}

TEST_F(DecalTest, UpTurnsThePicture) {
  SceneObject* d = DecalAt(0.85f, {1, 0, 0});  // the picture's up along +x
  ASSERT_NE(d, nullptr);
  Mesh posed;
  d->GetComponent<SkinnedMeshRenderer>()->BakeMesh(posed);
  for (size_t i = 0; i < posed.VertexCount(); ++i) {
    EXPECT_NEAR(posed.positions[i].x, (posed.uv[i].y - 0.5f) * 0.1f, 1e-3f);
    EXPECT_NEAR(posed.positions[i].y, 0.85f - (posed.uv[i].x - 0.5f) * 0.1f, 1e-3f);
  }
}

TEST_F(DecalTest, DecalOnTheThighMovesWithTheThigh) {
  SceneObject* d = DecalAt(0.8f);
  ASSERT_NE(d, nullptr);
  auto* r = d->GetComponent<SkinnedMeshRenderer>();
  Mesh before, after;
  r->BakeMesh(before);
  const Mat4 toWorldBefore = d->transform()->LocalToWorld();
  const Mat4 thighBefore = leg.thigh->LocalToWorld();
  leg.Swing(-35);                                       // the thigh swings forward, towards -z
  leg.root->transform()->localPosition = {0.3f, 0, 1};  // and the model walks on
  r->BakeMesh(after);
  const Mat4 toWorld = d->transform()->LocalToWorld();
  // Every vertex of the decal went where the thigh carried the cloth under it.
  const Mat4 carried = leg.thigh->LocalToWorld() * glm::inverse(thighBefore);
  for (size_t i = 0; i < after.VertexCount(); ++i) {
    const Vec3 was = Vec3(toWorldBefore * Vec4(before.positions[i], 1));
    const Vec3 now = Vec3(toWorld * Vec4(after.positions[i], 1));
    ASSERT_NEAR(glm::distance(now, Vec3(carried * Vec4(was, 1))), 0, 1e-3f) << i;
    EXPECT_NEAR(FromThighAxis(leg, now), SkinnedLeg::kRadius + 0.0015f, 2e-3f);
  }
  EXPECT_GT(glm::distance(Vec3(toWorld * Vec4(after.positions[0], 1)),
                          Vec3(toWorldBefore * Vec4(before.positions[0], 1))),
            0.05f);
}

TEST_F(DecalTest, EveryDecalHasItsOwnMaterialAndTexture) {
  SceneObject* a = DecalAt(0.85f);
  SceneObject* b = DecalAt(0.85f);  // the same sticker twice
  ASSERT_TRUE(a && b);
  EXPECT_EQ(hooked.size(), 2u);
  EXPECT_EQ(system->DecalCount(), 2);
  const Material& ma = *a->GetComponent<SkinnedMeshRenderer>()->material;
  const Material& mb = *b->GetComponent<SkinnedMeshRenderer>()->material;
  EXPECT_NE(&ma, &mb);
  ASSERT_TRUE(ma.mainTexture && mb.mainTexture);
  EXPECT_NE(ma.mainTexture, mb.mainTexture);
  EXPECT_NE(ma.mainTexture, picture);
  EXPECT_GT(ma.depthBias, 0);  // drawn over the cloth
  ma.mainTexture->SetPixel(3, 3, Color(1, 0, 0, 1));
  EXPECT_EQ(mb.mainTexture->GetPixel(3, 3).g, 1);
  EXPECT_EQ(picture->GetPixel(3, 3).g, 1);
}

TEST_F(DecalTest, RayThatMissesMakesNothing) {
  EXPECT_EQ(system->CreateDecal(type, {2, 0.8f, -2}, {0, 0, 1}, {0, 1, 0}), nullptr);
  EXPECT_EQ(system->CreateDecal(type, {0, 0.8f, -2}, {0, 0, -1}, {0, 1, 0}), nullptr);
  EXPECT_EQ(system->CreateDecal(type, {0, 0.8f, -2}, {0, 0, 0}, {0, 1, 0}), nullptr);
  system->skinnedMeshes.clear();
  EXPECT_EQ(system->CreateDecal(type, {0, 0.8f, -2}, {0, 0, 1}, {0, 1, 0}), nullptr);
  EXPECT_TRUE(hooked.empty());
  EXPECT_EQ(system->transform()->ChildCount(), 0);
}

TEST_F(DecalTest, ColliderOfTheDecalIsHitWhereTheDecalIsDrawn) {
  SceneObject* d = DecalAt(0.8f);
  ASSERT_NE(d, nullptr);
  // As the game sets up a paint target: a child holding the decal's shared mesh.
  SceneObject* holder = world.CreateObject("MeshCollder");
  holder->transform()->SetParent(d->transform(), true);
  holder->transform()->SetPosition(d->transform()->Position());
  holder->AddComponent<MeshCollider>()->sharedMesh =
      d->GetComponent<SkinnedMeshRenderer>()->sharedMesh;
  holder->transform()->localRotation = d->transform()->localRotation;
  for (float swing : {0.0f, -30.0f, 25.0f}) {
    SCOPED_TRACE(swing);
    leg.Swing(swing);
    Mesh posed;
    d->GetComponent<SkinnedMeshRenderer>()->BakeMesh(posed);
    const Vec3 centre =
        d->transform()->TransformPoint(posed.positions[NearestUv(posed, {0.5f, 0.5f})]);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(centre + Vec3(0, 0, -1), {0, 0, 1}, hit));
    EXPECT_EQ(hit.object, holder);
    EXPECT_NEAR(hit.textureCoord2.x, 0.5f, 0.02f);
    EXPECT_NEAR(hit.textureCoord2.y, 0.5f, 0.02f);
  }
}

TEST_F(DecalTest, ProjectorFollowsTheCurrentPoseAndShowsNothingOffTheModel) {
  leg.Swing(-30);
  SceneObject* o = world.CreateObject("Preview", leg.root->transform());
  auto* p = o->AddComponent<DecalProjector>();
  p->picture = picture;
  p->skinnedMeshes = {leg.cloth};
  p->size = {0.1f, 0.1f, 0.1f};
  // On the posed thigh's front, the picture facing the viewer at -z.
  const Vec3 front = leg.thigh->TransformPoint({0, -0.2f, -SkinnedLeg::kRadius});
  o->transform()->SetPosition(front);
  o->transform()->SetEulerAngles({0, 180, 0});
  p->Rebuild();
  const Mesh* m = p->ProjectedMesh(0);
  ASSERT_NE(m, nullptr);
  ASSERT_GT(m->TriangleCount(), 4u);
  auto* drawn = o->transform()->GetChild(0)->gameObject()->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->material->mainTexture, picture);  // shown, never copied
  Mesh posed;
  drawn->BakeMesh(posed);
  const Transform* dt = drawn->transform();
  for (const Vec3& v : posed.positions) {
    EXPECT_NEAR(FromThighAxis(leg, dt->TransformPoint(v)), SkinnedLeg::kRadius + 0.0015f, 2e-3f);
  }
  // The picture reads left to right for the viewer.
  const size_t left = NearestUv(posed, {0, 0.5f}), right = NearestUv(posed, {1, 0.5f});
  EXPECT_LT(dt->TransformPoint(posed.positions[left]).x,
            dt->TransformPoint(posed.positions[right]).x);
  // Dragged off the model: nothing shows.
  o->transform()->SetPosition({3, 0.8f, 0});
  p->Rebuild();
  EXPECT_TRUE(p->ProjectedMesh(0)->indices.empty());
}

}  // namespace
}  // namespace denim
