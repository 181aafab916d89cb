// The game scene: a reload (from the request to the first frame of the new scene), and one
// headless 1080 x 1920 frame of the jeans colour stage, the painting stage (a finger painting
// a sticker, the camera close), the catwalk and the sandbox against an empty clear-and-present
// frame, and the colour stage and the empty frame in turn for their ratios. Frames report wall
// time and the whole process's CPU time, the software rasteriser's threads included: that is
// what a frame costs a phone's battery.
#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "app/EngineSession.h"
#include "content/Scenes.h"
#include "game/ColoringShape_Manager.h"
#include "game/LevelManager.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/render/SkinnedMeshRenderer.h"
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

// The colour stage and the empty frame in turn, in one run with one renderer. Run apart, either
// figure drifts by a quarter from one minute to the next on a shared host; in turn, the drift
// moves both alike, so the ratios are the figures to read.
void BM_ColourStageOverEmpty(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  g.Press("StartButton");
  g.Run(2);
  World empty;
  bench::FrameClock colour, blank;
  for (auto _ : state) {
    colour.Time([&] { g.Step(); });
    blank.Time([&] { bench::DrawEmptyFrame(ctx, empty); });
  }
  state.counters["colour_ms"] = colour.Wall();
  state.counters["colour_cpu_ms"] = colour.Cpu();
  state.counters["empty_ms"] = blank.Wall();
  state.counters["empty_cpu_ms"] = blank.Cpu();
  state.counters["ratio"] = blank.Wall() > 0 ? colour.Wall() / blank.Wall() : 0;
  state.counters["ratio_cpu"] = blank.Cpu() > 0 ? colour.Cpu() / blank.Cpu() : 0;
}
BENCHMARK(BM_ColourStageOverEmpty)->Apply(bench::AsFrame);

// A finger circling over a placed sticker: the brush ray, a dab and its rows uploaded every
// frame, the camera glided close.
void BM_PaintingStageFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  g.Press("StartButton");
  g.Run(2);
  g.Press("NextButton");
  g.Run(0.5);
  g.Press("Sticker0");
  g.Run(0.3);
  LevelManager::instance->OnDoneButtonPressed();  // done shows on a finger lift
  g.Run(0.3);
  g.Press("NextButton");
  g.Run(1);
  SceneObject* decal = g.world.Find("Decal 1");
  if (!decal) return state.SkipWithError("no sticker placed");
  const Vec3 middle = decal->GetComponent<SkinnedMeshRenderer>()->WorldBounds().Center();
  const float z = LevelManager::instance->coloringShape->brushHolder->Position().z;
  float a = 0;
  auto finger = [&] {
    a += 0.08f;
    const Vec3 at(middle.x + 0.03f * std::cos(a), middle.y + 0.03f * std::sin(a), z);
    return Vec2(Camera::main->WorldToScreenPoint(at));
  };
  Input::FingerDown(0, finger());
  for (int i = 0; i < 60; ++i) {  // the glide and the wait before the first dab
    Input::FingerMove(0, finger());
    g.Step();
  }
  for (auto _ : state) {
    Input::FingerMove(0, finger());
    g.Step();
  }
  Input::FingerUp(0, finger());
  g.Step();
}
BENCHMARK(BM_PaintingStageFrame)->Apply(bench::AsFrame);

// The catwalk lasts 2.5 s before the share panel: 90 frames from 0.3 s in stay on it.
void BM_CatwalkFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  g.Press("StartButton");
  g.Run(2);
  // Straight through the stages (the next button waits for stickers and paint otherwise).
  for (int i = 0; i < 3; ++i) {
    LevelManager::instance->OnNextButtonPressed();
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
