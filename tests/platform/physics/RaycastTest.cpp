// Physics::Raycast through the colliders' trees against a plain loop over every triangle, over
// a table of awkward rays; the hit's point, normal and both UV sets; rebuilds when the mesh
// changes; the nearest of several colliders.
#include <gtest/gtest.h>

#include <random>

#include "platform/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TriangleBvh.h"

namespace denim {
namespace {

struct Expected {
  bool found = false;
  float t = 0;
  int triangle = -1;
};

// Every triangle, in the collider's space, as MeshCollider places the ray there.
Expected BruteForce(MeshCollider& c, Vec3 origin, Vec3 direction, float maxDistance = 1e30f) {
  Expected e;
  const Mesh& m = *c.sharedMesh;
  const Mat4 toLocal = glm::inverse(c.transform()->LocalToWorld());
  const Vec3 dir = direction / glm::length(direction);  // as Physics does, to the bit
  const Vec3 lo = Vec3(toLocal * Vec4(origin, 1));
  const Vec3 ld = Vec3(toLocal * Vec4(dir, 0));
  float best = maxDistance;
  // Writing the bound as i + 2 keeps an empty index list from wrapping around, as size() - 2
  // would, and ignores an incomplete last triangle.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    float t, u, v;
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
               cc = m.positions[m.indices[i + 2]];
    if (!RayTriangle(lo, ld, a, b, cc, t, u, v) || t > best) continue;
    // Equality is skipped only once something is found, so a hit at exactly maxDistance still
    // counts, while among equal hits the lowest triangle number wins.
    if (e.found && t == best) continue;  // the first of equals
    best = t;
    e = {true, t, static_cast<int>(i / 3)};
  }
  return e;
}

class RaycastTest : public ::testing::Test {
 protected:
  MeshCollider* AddCollider(const std::string& name, MeshPtr mesh, Vec3 at, Vec3 euler = {},
                            Vec3 scale = {1, 1, 1}) {
    SceneObject* o = world.CreateObject(name);
    o->transform()->localPosition = at;
    o->transform()->SetLocalEulerAngles(euler);
    o->transform()->localScale = scale;
    auto* c = o->AddComponent<MeshCollider>();
    c->sharedMesh = std::move(mesh);
    return c;
  }
  // The world must hold no other collider that the ray could hit, since Physics searches them all
  // and BruteForce only this one. A failed ASSERT leaves this helper, not the calling test.
  void ExpectAgrees(MeshCollider& c, Vec3 origin, Vec3 dir, const char* what) {
    SCOPED_TRACE(what);
    const Expected e = BruteForce(c, origin, dir);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast(origin, dir, hit), e.found);
    if (!e.found) return;
    // Distances are compared exactly, so both sides must do the same arithmetic in the same order.
    // Only the point gets a tolerance.
    EXPECT_EQ(hit.distance, e.t);
    EXPECT_EQ(hit.triangleIndex, e.triangle);
    EXPECT_EQ(hit.collider, &c);
    const Vec3 expectedPoint = origin + dir / glm::length(dir) * e.t;
    EXPECT_NEAR(glm::distance(hit.point, expectedPoint), 0, 1e-5f);
  }

  World world;
};

TEST_F(RaycastTest, CubeAgreesWithEveryTriangleOverATableOfRays) {
  // Turned and scaled, so the rays are not axis-aligned in the cube's own space.
  MeshCollider* c = AddCollider("Cube", Mesh::Cube(1), {1, 2, 3}, {0, 30, 0}, {2, 1, 1});
  const Transform* t = c->transform();
  // Rays given in the cube's space (a unit cube around the origin), cast in the world.
  struct Ray {
    const char* what;
    Vec3 origin, direction;
  };
  // Rays through edges, corners and the diagonal touch several triangles at the same distance,
  // which exercises the tie rule. The table states no expected result: a hit or a miss is fine as
  // long as both methods agree.
  const Ray rays[] = {
      {"the middle of the front face", {0, 0, -2}, {0, 0, 1}},
      {"the edge between front and right", {0.5f, 0, -2}, {0, 0, 1}},
      {"a corner", {0.5f, 0.5f, -2}, {0, 0, 1}},
      {"the diagonal inside a face", {0.1f, 0.1f, -2}, {0, 0, 1}},
      {"along the plane of a face", {-2, 0, -0.5f}, {1, 0, 0}},
      {"parallel, just outside", {-2, 0.6f, 0}, {1, 0, 0}},
      {"from inside, onto a back face", {0, 0, 0}, {0, 0, 1}},
      {"from behind, going away", {0, 0, 2}, {0, 0, 1}},
      {"starting on a face", {0, 0, -0.5f}, {0, 0, 1}},
      {"slanting through two faces", {-2, -1, -2}, {1, 0.4f, 0.9f}},
      {"missing past a corner", {0.6f, 0.6f, -2}, {0, 0, 1}},
  };
  for (const Ray& r : rays) {
    const Vec3 o = t->TransformPoint(r.origin);
    const Vec3 d = t->TransformDirection(r.direction);
    ExpectAgrees(*c, o, d, r.what);
  }
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(t->TransformPoint({0, 0, 0}), t->Forward(), hit));
  EXPECT_NEAR(hit.distance, 0.5f, 1e-5f);  // a back face from inside counts
  // The cube is not scaled in z, so its front face is 1.5 from this origin, beyond the limit of 1.
  EXPECT_FALSE(Physics::Raycast(t->TransformPoint({0, 0, -2}), t->Forward(), hit, 1.0f));
}

TEST_F(RaycastTest, FineSphereAgreesWithEveryTriangleOnRandomRays) {
  MeshCollider* c = AddCollider("Sphere", Mesh::Sphere(0.5f, 32, 64), {0, 1, 4}, {10, 20, 5});
  // The fixed seed makes a failure repeatable with the same standard library. The distribution's
  // exact values may differ between libraries.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    const Vec3 origin = Vec3(0, 1, 4) + Vec3(u(rng), u(rng), u(rng)) * 2.0f;
    // Aim near the sphere, some rays from inside it, some missing.
    const Vec3 aim = Vec3(0, 1, 4) + Vec3(u(rng), u(rng), u(rng)) * 0.6f;
    ExpectAgrees(*c, origin, aim - origin, "random");
    RaycastHit hit;
    // ExpectAgrees does not return its result, so the ray is cast again to count hits. The bounds
    // below make sure that both hits and misses were compared.
    hits += Physics::Raycast(origin, aim - origin, hit) ? 1 : 0;
  }
  EXPECT_GT(hits, 100);
  EXPECT_LT(hits, 400);
}

TEST_F(RaycastTest, HitCarriesPointNormalObjectAndBothUvSets) {
  auto quad = Mesh::Quad(2, 2);  // facing -z, uv 0..1
  // The second set squeezes the first into its upper right quarter, uv2 = 0.5 + uv / 2. The ray
  // meets the 2 by 2 quad at uv (0.75, 0.25), which gives (0.875, 0.625).
  quad->uv2 = {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}};
  MeshCollider* c = AddCollider("Quad", quad, {0, 0, 5});
  RaycastHit hit;
  // The direction has length 2, yet the distance must come out as 5: it is measured in world
  // units, not in multiples of the direction.
  ASSERT_TRUE(Physics::Raycast({0.5f, -0.5f, 0}, {0, 0, 2}, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-5f);
  EXPECT_NEAR(glm::distance(hit.point, Vec3(0.5f, -0.5f, 5)), 0, 1e-5f);
  EXPECT_NEAR(std::abs(hit.normal.z), 1, 1e-5f);
  EXPECT_EQ(hit.object, c->gameObject());
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-5f);
  EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-5f);
  EXPECT_NEAR(hit.textureCoord2.x, 0.875f, 1e-5f);
  EXPECT_NEAR(hit.textureCoord2.y, 0.625f, 1e-5f);
}

TEST_F(RaycastTest, NearestOfSeveralCollidersAndInactiveOnesAreSkipped) {
  // The farther quad is added first, so returning the first collider hit would fail.
  MeshCollider* far = AddCollider("Far", Mesh::Quad(2, 2), {0, 0, 6});
  MeshCollider* near = AddCollider("Near", Mesh::Quad(2, 2), {0, 0, 4});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near);
  near->gameObject()->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, far);
}

TEST_F(RaycastTest, ChangedMeshIsHitWhereItNowIs) {
  auto quad = Mesh::Quad(1, 1);
  AddCollider("Quad", quad, {0, 0, 5});
  RaycastHit hit;
  // This cast comes before the edit, so an answer kept from the old positions would show up below.
  // The quad then moves from x -0.5..0.5 to 2.5..3.5.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  for (Vec3& p : quad->positions) p.x += 3;
  quad->MarkChanged();
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 5, 1e-5f);
}

TEST(TriangleBvhTest, SkipsBadIndicesAndEmptyMeshes) {
  TriangleBvh bvh;
  const std::vector<Vec3> pos = {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
  // Index 9 is past the three positions, so the triangle is left out and the tree stays empty. The
  // second Build replaces that content, and the valid triangle keeps number 0 beside a bad one.
  const std::vector<uint32_t> bad = {0, 1, 9};
  bvh.Build(pos, bad);
  EXPECT_TRUE(bvh.Empty());
  TriangleHit hit;
  EXPECT_FALSE(bvh.Raycast({0.2f, 0.2f, 0}, {0, 0, 1}, 10, hit));
  const std::vector<uint32_t> good = {0, 1, 2, 0, 1, 9};
  bvh.Build(pos, good);
  ASSERT_TRUE(bvh.Raycast({0.2f, 0.2f, 0}, {0, 0, 1}, 10, hit));
  EXPECT_EQ(hit.triangle, 0);
}

}  // namespace
}  // namespace denim
