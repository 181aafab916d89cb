// A headless 1080 x 1920 frame of a small lit, textured, skinned scene against an empty
// clear-and-present frame; skinning a 5,000-vertex mesh against copying its vertices.
#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "platform/Log.h"
#include "platform/render/Skinning.h"

using namespace denim;

namespace {

void BM_EmptyFrame(benchmark::State& state) {
  bench::RunEmptyFrame(state);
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
}
BENCHMARK(BM_Skin5000)->Unit(benchmark::kMicrosecond);

void BM_Copy5000(benchmark::State& state) {
  auto m = FiveThousand();
  std::vector<Vec3> pos, nrm;
  for (auto _ : state) {
    pos = m->positions;
    nrm = m->normals;
    benchmark::DoNotOptimize(pos.data());
    benchmark::DoNotOptimize(nrm.data());
  }
  state.counters["vertices"] = static_cast<double>(m->VertexCount());
}
BENCHMARK(BM_Copy5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
