// Read-back plus PNG of a 1068 x 800 rectangle of a rendered frame: our fast settings against
// libpng's defaults on the same pixels. Counters: bytes, and `same` = 1 when the fast file
// decodes to exactly the pixels read.
#include <benchmark/benchmark.h>

#include "BenchScene.h"
#include "platform/Log.h"
#include "platform/render/Png.h"

using namespace denim;

namespace {

constexpr PixelRect kRect{6, 560, 1068, 800};

// The benchmark scene mid-walk, rendered once: the pixels every encoder here works on.
void PoseFrame(bench::Context& ctx, World& world) {
  ctx.renderer->Attach(world);
  bench::Scene scene = bench::BuildScene(world);
  scene.Animate(0.4f);
  world.Step(1.0 / 60);
}

void Photo(benchmark::State& state, PngSpeed speed) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  World world;
  PoseFrame(ctx, world);
  std::string png;
  std::shared_ptr<Texture> tex;
  for (auto _ : state) {
    tex = ctx.renderer->ReadPixels(kRect);
    EncodePng(*tex, png, speed);
    benchmark::DoNotOptimize(png.data());
  }
  auto back = DecodePng(png);
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["same"] = back && back->Pixels() == tex->Pixels() ? 1 : 0;
}

void BM_PhotoFast(benchmark::State& state) {
  Photo(state, PngSpeed::Fast);
}
void BM_PhotoLibpngDefault(benchmark::State& state) {
  Photo(state, PngSpeed::Default);
}
BENCHMARK(BM_PhotoFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoLibpngDefault)->Unit(benchmark::kMillisecond);

// Encoding alone, on the same pixels.
void Encode(benchmark::State& state, PngSpeed speed) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  World world;
  PoseFrame(ctx, world);
  auto tex = ctx.renderer->ReadPixels(kRect);
  std::string png;
  for (auto _ : state) {
    EncodePng(*tex, png, speed);
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["bytes"] = static_cast<double>(png.size());
}
void BM_EncodeFast(benchmark::State& state) {
  Encode(state, PngSpeed::Fast);
}
void BM_EncodeLibpngDefault(benchmark::State& state) {
  Encode(state, PngSpeed::Default);
}
BENCHMARK(BM_EncodeFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpngDefault)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
