// Read-back plus PNG of a 1068 x 800 rectangle of a rendered frame: our fast settings against
// libpng's defaults on the same pixels. Counters: bytes, and `same` = 1 when the fast file
// decodes to exactly the pixels read. Times are wall times: the fast encoder uses threads.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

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
BENCHMARK(BM_PhotoFast)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoLibpngDefault)->UseRealTime()->Unit(benchmark::kMillisecond);

// Encoding alone, on the same pixels, with all of the machine's cores and with one. The fast
// encoder deflates strips on threads; libpng uses one thread, so its figure is the same on
// one core. Counters: `cpuMs`, the process's CPU time an encode (every thread), and `xLibpng`,
// the wall time against libpng's default encode of the same pixels measured in the same run.

// Keeps the calling thread, and every thread it starts, on the core it runs on.
class OneCore {
 public:
  OneCore() {
    CPU_ZERO(&saved_);
    pinned_ = sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    if (!pinned_) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneCore() {
    if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OneCore(const OneCore&) = delete;
  OneCore& operator=(const OneCore&) = delete;
  bool ok() const { return pinned_; }

 private:
  cpu_set_t saved_;
  bool pinned_ = false;
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// libpng's default encode of `tex`, the best of a few, in seconds.
double LibpngSeconds(const Texture& tex) {
  std::string png;
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double t0 = WallSeconds();
    EncodePng(tex, png, PngSpeed::Default);
    best = std::min(best, WallSeconds() - t0);
  }
  return best;
}

void Encode(benchmark::State& state, PngSpeed speed, bool oneCore) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  World world;
  PoseFrame(ctx, world);
  auto tex = ctx.renderer->ReadPixels(kRect);
  const double libpng = LibpngSeconds(*tex);
  std::optional<OneCore> pin;
  if (oneCore) {
    pin.emplace();
    if (!pin->ok()) return state.SkipWithError("cannot keep the process on one core");
  }
  std::string png;
  const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
  for (auto _ : state) {
    EncodePng(*tex, png, speed);
    benchmark::DoNotOptimize(png.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["cpuMs"] = (ProcessCpuSeconds() - cpu0) * 1e3 / n;
  state.counters["xLibpng"] = (WallSeconds() - wall0) / n / libpng;
}
void BM_EncodeFast(benchmark::State& state) {
  Encode(state, PngSpeed::Fast, false);
}
void BM_EncodeFastOneCore(benchmark::State& state) {
  Encode(state, PngSpeed::Fast, true);
}
void BM_EncodeLibpngDefault(benchmark::State& state) {
  Encode(state, PngSpeed::Default, false);
}
BENCHMARK(BM_EncodeFast)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFastOneCore)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpngDefault)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
