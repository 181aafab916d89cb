// The game scene: a reload (from the request to the first frame of the new scene), and one
// headless 1080 x 1920 frame of the jeans colour stage against an empty clear-and-present frame.
#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "app/EngineSession.h"
#include "content/Scenes.h"
#include "game/LevelManager.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "ui/UIManager.h"

using namespace denim;

namespace {

struct GameWorld {
  explicit GameWorld(Renderer* renderer) {
    Files::SetRoots("/tmp/denim-bench/data", "/tmp/denim-bench/cache", "/tmp/denim-bench/pictures");
    Prefs::Open(Files::DataDir() + "/prefs.txt");
    session.Attach(world, renderer);
    RegisterScenes();
    world.LoadSceneNow(0);
    world.Step(1.0 / 60);
  }
  World world;
  EngineSession session;
};

void BM_GameReload(benchmark::State& state) {
  GameWorld g(nullptr);
  for (auto _ : state) {
    g.world.LoadScene(0);
    g.world.Step(1.0 / 60);  // the load happens at the end of this frame
    g.world.Step(1.0 / 60);  // the new scene's first frame
  }
}
BENCHMARK(BM_GameReload)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
  bench::RunEmptyFrame(state);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_ColourStageFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(ctx.renderer.get());
  UIManager::instance->OnStartGamePressed();
  for (int i = 0; i < 120; ++i) g.world.Step(1.0 / 60);  // past the fade and the start
  for (auto _ : state) {
    g.world.Step(1.0 / 60);
    ctx.Sync();
  }
}
BENCHMARK(BM_ColourStageFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
