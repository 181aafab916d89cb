// A headless 1080 x 1920 frame of a small lit, textured, skinned scene against an empty
// clear-and-present frame; skinning a 5,000-vertex mesh against a plain loop moving the same
// vertices and normals by the same bone matrices.
#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "platform/Log.h"
#include "platform/render/Skinning.h"

using namespace denim;

namespace {

void BM_EmptyFrame(benchmark::State& state) {
  bench::RunEmptyFrame(state);
  state.SetLabel("the peer of BM_SceneFrame");
}
BENCHMARK(BM_EmptyFrame)->Apply(bench::AsFrame);

void BM_SceneFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  World world;
  ctx.renderer->Attach(world);
  bench::Scene scene = bench::BuildScene(world);
  for (auto _ : state) {
    scene.Animate(1.0f / 60);
    world.Step(1.0 / 60);
    ctx.Sync();
  }
  state.counters["vertices"] = static_cast<double>(2 * bench::Leg(24, 24)->VertexCount());
  state.SetLabel("peer: BM_EmptyFrame (an empty clear-and-present frame)");
}
BENCHMARK(BM_SceneFrame)->Apply(bench::AsFrame);

std::shared_ptr<Mesh> FiveThousand() {
  auto m = bench::Leg(199, 24);  // 200 rings x 25 + caps ~ 5,052 vertices
  return m;
}

void BM_Skin5000(benchmark::State& state) {
  auto m = FiveThousand();
  const Mat4 skin[2] = {
      glm::rotate(Mat4(1), 0.3f, Vec3(1, 0, 0)),
      glm::translate(glm::rotate(Mat4(1), 0.6f, Vec3(1, 0, 0)), Vec3(0, 0.1f, 0))};
  std::vector<Vec3> pos, nrm;
  for (auto _ : state) {
    SkinVertices(*m, skin, pos, nrm);
    benchmark::DoNotOptimize(pos.data());
    benchmark::DoNotOptimize(nrm.data());
  }
  state.counters["vertices"] = static_cast<double>(m->VertexCount());
  state.SetLabel("peer: BM_TransformByBones5000");
}
BENCHMARK(BM_Skin5000)->Unit(benchmark::kMicrosecond);

// The peer: the same positions and normals moved by the same bone matrices, each vertex by
// its weighted bones, in the plain textbook loop with no checks of the mesh's data.
void BM_TransformByBones5000(benchmark::State& state) {
  auto m = FiveThousand();
  const Mat4 skin[2] = {
      glm::rotate(Mat4(1), 0.3f, Vec3(1, 0, 0)),
      glm::translate(glm::rotate(Mat4(1), 0.6f, Vec3(1, 0, 0)), Vec3(0, 0.1f, 0))};
  const glm::mat3 turn[2] = {glm::mat3(skin[0]), glm::mat3(skin[1])};
  const size_t n = m->positions.size();
  std::vector<Vec3> pos(n), nrm(n);
  for (auto _ : state) {
    for (size_t v = 0; v < n; ++v) {
      const BoneWeight& bw = m->boneWeights[v];
      const Vec4 p(m->positions[v], 1);
      Vec4 sumP(0);
      Vec3 sumN(0);
      for (size_t k = 0; k < 4; ++k) {
        const float w = bw.weight[k];
        if (w == 0) continue;
        const size_t b = static_cast<size_t>(bw.bone[k]);
        sumP += w * (skin[b] * p);
        sumN += w * (turn[b] * m->normals[v]);
      }
      pos[v] = Vec3(sumP);
      nrm[v] = glm::normalize(sumN);
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::DoNotOptimize(nrm.data());
  }
  state.counters["vertices"] = static_cast<double>(n);
  state.SetLabel("the peer of BM_Skin5000");
}
BENCHMARK(BM_TransformByBones5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
