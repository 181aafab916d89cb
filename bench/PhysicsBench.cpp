// One ray cast against the model's jeans: through Physics::Raycast and its collider's tree,
// through the tree alone, and through Embree's rtcIntersect1 on the same triangles (the peer).
// The rays come from in front of the model at the jeans, about one in five missing.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <random>

#include "content/Model3D.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/TriangleBvh.h"

using namespace denim;

namespace {

// The rays are drawn once from a fixed seed, so each benchmark here casts the same set in the same
// order. Entry i of origins belongs with entry i of directions. The count of 1024 is a power of
// two because the timed loops wrap their index with a mask of 1023; change one and the other must
// follow.
struct Rays {
  std::vector<Vec3> origins, directions;
  Rays() {
    const Bounds b = ModelJeansMesh()->ComputeBounds();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 1024; ++i) {
      // The target is a point anywhere in the mesh's bounding box, not on its surface, so a ray
      // can cross the box and still miss.
      const Vec3 at = b.min + (b.max - b.min) * Vec3(u(rng), u(rng), u(rng));
      // x falls between -1 and 1 and y between 0.4 and 1.6: draws of 0.5 and 0.25 give the origin
      // (0, 0.7, -3).
      const Vec3 from(u(rng) * 2 - 1, 0.4f + u(rng) * 1.2f, -3);
      origins.push_back(from);
      directions.push_back(glm::normalize(at - from));
    }
  }
};

// Built on the first call, so the benchmarks fetch it ahead of their timed loops.
const Rays& TheRays() {
  static const Rays rays;
  return rays;
}

// How many of the rays `cast` finds a hit for; the benchmarks fail when none does (a ray cast
// that finds nothing times only its misses).
template <class F>
size_t HitsOfAllRays(F&& cast) {
  const Rays& rays = TheRays();
  size_t hits = 0;
  for (size_t i = 0; i < rays.origins.size(); ++i) hits += cast(i) ? 1 : 0;
  return hits;
}

void BM_PhysicsRaycastJeans(benchmark::State& state) {
  World world;
  SceneObject* o = world.CreateObject("Jeans");
  o->AddComponent<MeshCollider>()->sharedMesh = ModelJeansMesh();
  const Rays& rays = TheRays();
  size_t i = 0, hits = 0;
  RaycastHit hit;
  // This untimed pass over the whole set also takes the cost of anything done only on a first
  // cast.
  if (HitsOfAllRays([&](size_t k) {
        return Physics::Raycast(rays.origins[k], rays.directions[k], hit);
      }) == 0) {
    return state.SkipWithError("no ray hits the jeans");
  }
  for (auto _ : state) {
    hits += Physics::Raycast(rays.origins[i], rays.directions[i], hit) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
    // After ray 1023 comes ray 0, as 1024 & 1023 is 0.
    i = (i + 1) & 1023;
  }
  // The share is of the casts timed: 1536 iterations would count the first 512 rays twice.
  state.counters["hitShare"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(ModelJeansMesh()->TriangleCount());
  state.SetLabel("peer: BM_EmbreeIntersect1Jeans (Embree)");
}
BENCHMARK(BM_PhysicsRaycastJeans);

void BM_TreeRaycastJeans(benchmark::State& state) {
  const Mesh& m = *ModelJeansMesh();
  TriangleBvh bvh;
  bvh.Build(m.positions, m.indices);
  const Rays& rays = TheRays();
  size_t i = 0;
  TriangleHit hit;
  // Hits are counted here, outside the timing, so this hitShare is over the 1024 rays once each,
  // whatever the iteration count.
  const size_t hits = HitsOfAllRays(
      [&](size_t k) { return bvh.Raycast(rays.origins[k], rays.directions[k], 1e30f, hit); });
  if (hits == 0) return state.SkipWithError("no ray hits the jeans");
  for (auto _ : state) {
    benchmark::DoNotOptimize(bvh.Raycast(rays.origins[i], rays.directions[i], 1e30f, hit));
    i = (i + 1) & 1023;
  }
  state.counters["hitShare"] = static_cast<double>(hits) / static_cast<double>(rays.origins.size());
  state.counters["nodes"] = static_cast<double>(bvh.NodeCount());
  state.SetLabel("peer: BM_EmbreeIntersect1Jeans (Embree)");
}
BENCHMARK(BM_TreeRaycastJeans);

void BM_EmbreeIntersect1Jeans(benchmark::State& state) {
  const Mesh& m = *ModelJeansMesh();
  RTCDevice device = rtcNewDevice("threads=1");
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  // Embree owns this buffer and hands it back to be filled before the commit. Vertices are packed
  // three floats apiece, so vertex 2 lies at v[6] to v[8].
  auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
      geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), m.positions.size()));
  for (size_t k = 0; k < m.positions.size(); ++k) {
    v[3 * k] = m.positions[k].x;
    v[3 * k + 1] = m.positions[k].y;
    v[3 * k + 2] = m.positions[k].z;
  }
  auto* idx = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
      geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), m.TriangleCount()));
  for (size_t k = 0; k < m.TriangleCount() * 3; ++k) idx[k] = m.indices[k];
  rtcCommitGeometry(geom);
  rtcAttachGeometry(scene, geom);
  // The scene holds its own reference since the attach, so the geometry lives until the scene is
  // released.
  rtcReleaseGeometry(geom);
  // The commit builds Embree's tree, which keeps the build out of the timing.
  rtcCommitScene(scene);
  const Rays& rays = TheRays();
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // rtcIntersect1 writes its result into the ray, shortening tfar on a hit, so each cast needs a
    // fresh one.
    RTCRayHit rh{};
    rh.ray.org_x = rays.origins[i].x;
    rh.ray.org_y = rays.origins[i].y;
    rh.ray.org_z = rays.origins[i].z;
    rh.ray.dir_x = rays.directions[i].x;
    rh.ray.dir_y = rays.directions[i].y;
    rh.ray.dir_z = rays.directions[i].z;
    rh.ray.tnear = 0;
    rh.ray.tfar = 1e30f;
    rh.ray.mask = ~0u;
    // Zeroed, this would read as geometry 0, the jeans, and every miss would count as a hit.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &rh);
    hits += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID ? 1 : 0;
    benchmark::DoNotOptimize(rh);
    i = (i + 1) & 1023;
  }
  state.counters["hitShare"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  rtcReleaseScene(scene);
  rtcReleaseDevice(device);
  state.SetLabel("the peer: Embree's rtcIntersect1 on the same triangles");
}
BENCHMARK(BM_EmbreeIntersect1Jeans);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
