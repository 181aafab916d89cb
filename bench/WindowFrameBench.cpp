// A 540 x 960 frame of the small design-view scene (BenchScene.h) in a desktop window, drawn
// and presented with the window's screen single-sampled and 4x multisampled, in one run: the
// cost of smooth edges in the window. Needs a display (DISPLAY, e.g. an Xvfb); a headless run
// has no multisampling, so the headless frame benchmarks do not see it.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchScene.h"

using namespace denim;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

void BM_WindowFrame(benchmark::State& state) {
  std::string why;
  if (!Window::DisplayAvailable(&why)) return state.SkipWithError(why.c_str());
  Window window;
  WindowSettings settings{kWidth, kHeight, false, false};
  settings.samples = static_cast<int>(state.range(0));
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
  state.SetLabel(settings.samples > 1 ? "4x multisampled" : "single-sampled (the peer)");
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(4)->Apply(bench::AsFrame);

}  // namespace
