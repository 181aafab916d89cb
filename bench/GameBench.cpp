// The game scene, played as a finger would (bench::GameWorld: a benchmark that cannot reach its
// stage fails): a reload (from the request to the first frame of the new scene), and one
// headless 1080 x 1920 frame of the jeans colour stage, the painting stage (a finger painting
// a sticker, the camera close), the catwalk and the sandbox against an empty clear-and-present
// frame, and the colour stage and the empty frame in turn for their ratios. Frames report wall
// time and the whole process's CPU time, the software rasteriser's threads included: that is
// what a frame costs a phone's battery. Their instruction counts: bench/frame_instructions.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "BenchScene.h"
#include "platform/Log.h"

using namespace denim;

namespace {

using bench::GameWorld;

constexpr char kEmptyPeer[] = "peer: BM_EmptyFrame (an empty clear-and-present frame)";

// Ends the benchmark with the first thing the world could not do.
void Fail(benchmark::State& state, const GameWorld& g) {
  if (!g.FailedIn(state)) state.SkipWithError("the game did not get where it meant to");
}

// Counts the loads of the game's scene, so that a reload that did not happen cannot be timed.
std::shared_ptr<int> CountGameLoads(World& world) {
  auto loads = std::make_shared<int>(0);
  world.hooks.sceneLoaded.push_back([loads](int index) { *loads += index == 0 ? 1 : 0; });
  return loads;
}

void BM_GameReload(benchmark::State& state) {
  GameWorld g(nullptr);
  if (g.Failed()) return Fail(state, g);
  const std::shared_ptr<int> loads = CountGameLoads(g.world);
  for (auto _ : state) {
    g.world.LoadScene(0);
    g.world.Step(GameWorld::kDt);  // the load happens at the end of this frame
    g.world.Step(GameWorld::kDt);  // the new scene's first frame
  }
  if (*loads != static_cast<int>(state.iterations()) || !g.Level()) {
    return state.SkipWithError("a reload did not load the game's scene");
  }
  state.SetLabel("peer: bench_CoreBench's BM_BuildIntoEmptyScene2000 (2,000 bare objects)");
  state.counters["objects"] = static_cast<double>(g.world.ObjectCount());
}
BENCHMARK(BM_GameReload)->Unit(benchmark::kMillisecond);

void BM_EmptyFrame(benchmark::State& state) {
  bench::RunEmptyFrame(state);
  state.SetLabel("the peer of every frame here");
}
BENCHMARK(BM_EmptyFrame)->Apply(bench::AsFrame);

void StepFrames(benchmark::State& state, GameWorld& g) {
  for (auto _ : state) g.Step();
}

void BM_ColourStageFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  if (!g.ToColourStage()) return Fail(state, g);
  StepFrames(state, g);
  if (!g.RequireStage(GameStages::colorJeans, "the timed frames")) return Fail(state, g);
  state.SetLabel(kEmptyPeer);
}
BENCHMARK(BM_ColourStageFrame)->Apply(bench::AsFrame);

// The colour stage and the empty frame in turn, in one run with one renderer. Run apart, either
// figure drifts by a quarter from one minute to the next on a shared host; in turn, the drift
// moves both alike, so the ratios are the figures to read.
void BM_ColourStageOverEmpty(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  if (!g.ToColourStage()) return Fail(state, g);
  World empty;
  bench::FrameClock colour, blank;
  for (auto _ : state) {
    colour.Time([&] { g.Step(); });
    blank.Time([&] { bench::DrawEmptyFrame(ctx, empty); });
  }
  if (!g.RequireStage(GameStages::colorJeans, "the timed frames")) return Fail(state, g);
  state.SetLabel("peer: an empty clear-and-present frame, drawn in turn");
  state.counters["colour_ms"] = colour.Wall();
  state.counters["colour_cpu_ms"] = colour.Cpu();
  state.counters["empty_ms"] = blank.Wall();
  state.counters["empty_cpu_ms"] = blank.Cpu();
  state.counters["ratio"] = blank.Wall() > 0 ? colour.Wall() / blank.Wall() : 0;
  state.counters["ratio_cpu"] = blank.Cpu() > 0 ? colour.Cpu() / blank.Cpu() : 0;
}
BENCHMARK(BM_ColourStageOverEmpty)->Apply(bench::AsFrame);

// A finger circling over a placed sticker: the brush ray, a dab and its rows uploaded every
// frame, the camera glided close. Every timed frame must stamp a dab, and the sticker's paint
// must have changed by their end.
void BM_PaintingStageFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  if (!g.ToPaintingStage() || !g.BeginStroke()) return Fail(state, g);
  double t = 0;
  int dabs = 0;
  // The finger's first move, the glide and the wait before the first dab, then a few dabs.
  for (; t < 4 && dabs < 10; t += GameWorld::kDt) dabs = g.StrokeFrame(t) ? dabs + 1 : 0;
  if (dabs < 10) return state.SkipWithError("the brush stamped no dabs within 4 s of stroke");
  const Texture* paint = g.NewestPaint();
  if (!paint) return state.SkipWithError("the sticker has no paint");
  const uint64_t before = GameWorld::PixelHash(*paint);
  int64_t dabbed = 0;
  for (auto _ : state) {
    t += GameWorld::kDt;
    dabbed += g.StrokeFrame(t) ? 1 : 0;
  }
  const bool changed = GameWorld::PixelHash(*paint) != before;
  g.EndStroke(t);
  if (dabbed < state.iterations()) {
    return state.SkipWithError(("only " + std::to_string(dabbed) + " of " +
                                std::to_string(state.iterations()) + " frames stamped a dab")
                                   .c_str());
  }
  if (!changed) return state.SkipWithError("the timed dabs left the sticker's paint as it was");
  state.SetLabel(kEmptyPeer);
}
BENCHMARK(BM_PaintingStageFrame)->Apply(bench::AsFrame);

// The catwalk lasts 2.5 s before the share panel: 90 frames from 0.35 s in stay on it.
void BM_CatwalkFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx);
  if (!g.ToCatwalk()) return Fail(state, g);
  g.Run(0.35);  // the walk has begun
  StepFrames(state, g);
  if (g.Shown("PhotoButton")) return state.SkipWithError("the share panel showed in the frames");
  if (!g.RequireStage(GameStages::addEffects, "the timed frames")) return Fail(state, g);
  state.SetLabel(kEmptyPeer);
}
BENCHMARK(BM_CatwalkFrame)->Apply(bench::AsFrame)->Iterations(90);

void BM_SandboxFrame(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameWorld g(&ctx, 1);
  if (g.Failed()) return Fail(state, g);
  if (!g.world.Find("SandboxCamera")) return state.SkipWithError("the sandbox did not load");
  g.Run(0.5);
  StepFrames(state, g);
  state.SetLabel(kEmptyPeer);
}
BENCHMARK(BM_SandboxFrame)->Apply(bench::AsFrame);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
