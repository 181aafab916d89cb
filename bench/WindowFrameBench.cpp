// A 540 x 960 frame of the small design-view scene (BenchScene.h) in a desktop window, drawn
// and presented with sharp edges, with the edge filter (the window's default) and 4x
// multisampled, in one run: the cost of smooth edges in the window. Needs a display (DISPLAY, e.g.
// an Xvfb); a headless run has no multisampling, so the headless frame benchmarks do not see it.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchScene.h"
#include "platform/Log.h"

using namespace denim;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

void BM_WindowFrame(benchmark::State& state) {
  std::string why;
  if (!Window::DisplayAvailable(&why)) return state.SkipWithError(why.c_str());
  Window window;
  WindowSettings settings{kWidth, kHeight, false, false};
  const int64_t mode = state.range(0);
  settings.smoothEdges = mode == 1;
  settings.samples = mode == 4 ? 4 : 0;
  std::string error;
  if (!window.Open(settings, error)) return state.SkipWithError(error.c_str());
  Renderer renderer(CreateGlesBackend());
  if (!renderer.HasGpu()) return state.SkipWithError("no GL ES context");
  World world;
  renderer.Attach(world);
  bench::Scene scene = bench::BuildScene(world);
  Texture pixel(1, 1, TextureFormat::RGB8);
  for (auto _ : state) {
    window.PollEvents();
    scene.Animate(1.0f / 60);
    world.Step(1.0 / 60);
    window.Swap();
    // Waits for the frame: the read-back ends the GPU's work.
    renderer.ReadPixels(pixel, PixelRect{0, 0, 1, 1});
  }
  state.SetLabel(mode == 0   ? "sharp edges (the peer)"
                 : mode == 1 ? "the edge filter"
                             : "4x multisampled");
}
// 0: neither, 1: the edge filter, 4: multisampling.
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->Arg(4)->Apply(bench::AsFrame);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
