// The game scene: a reload (from the request to the first frame of the new scene), and one
// headless 1080 x 1920 frame of the jeans colour stage, the catwalk and the sandbox against an
// empty clear-and-present frame. Frames report wall time and the whole process's CPU time, the
// software rasteriser's threads included: that is what a frame costs a phone's battery.
#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "app/EngineSession.h"
#include "content/Scenes.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/ui/Button.h"

using namespace denim;

namespace {

struct GameWorld {
  // `ctx` null: no drawing.
  explicit GameWorld(bench::Context* ctx, int scene = 0) : ctx(ctx) {
    Renderer* renderer = ctx ? ctx->renderer.get() : nullptr;
    Files::SetRoots("/tmp/denim-bench/data", "/tmp/denim-bench/cache", "/tmp/denim-bench/pictures");
    Prefs::Open(Files::DataDir() + "/prefs.txt");
    session.Attach(world, renderer);
    RegisterScenes();
    world.LoadSceneNow(scene);
    world.Step(1.0 / 60);
  }
  // Each frame waits for the GPU, so no frames pile up in the driver for the first measured one.
  void Step() {
    world.Step(1.0 / 60);
    if (ctx) ctx->Sync();
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) Step();
  }
  // As a tap on the control would.
  void Press(const std::string& name) {
    SceneObject* o = world.Find(name);
    if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->onClick.Invoke();
  }
  bench::Context* ctx;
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
BENCHMARK(BM_EmptyFrame)->Apply(bench::AsFrame);

void StepFrames(benchmark::State& state, GameWorld& g) {
  for (auto _ : state) g.Step();
}

void BM_ColourStageFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  g.Press("StartButton");
  g.Run(2);  // past the fade and the start
  StepFrames(state, g);
}
BENCHMARK(BM_ColourStageFrame)->Apply(bench::AsFrame);

// The catwalk lasts 2.5 s before the share panel: 90 frames from 0.3 s in stay on it.
void BM_CatwalkFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  g.Press("StartButton");
  g.Run(2);
  for (int i = 0; i < 3; ++i) {
    g.Press("NextButton");
    g.Run(0.5);
  }
  g.Run(0.35);  // the walk has begun
  StepFrames(state, g);
}
BENCHMARK(BM_CatwalkFrame)->Apply(bench::AsFrame)->Iterations(90);

void BM_SandboxFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx, 1);
  g.Run(0.5);
  StepFrames(state, g);
}
BENCHMARK(BM_SandboxFrame)->Apply(bench::AsFrame);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
