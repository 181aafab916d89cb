// PNG encoding of two pictures, our fast encoder against its peer, libpng's defaults, on the
// same pixels: the synthetic scene (bench/BenchScene.h) mid-walk, a 1068 x 800 rectangle of a
// rendered frame; and the game's real photo, as the share panel takes it at the end of a level
// played as a finger would (bench::GameWorld; the benchmarks on it fail when no photo was
// taken). Times are wall times: the fast encoder uses threads.
// Counters: `bytes`; `xLibpngBytes` and `xLibpngTime`, the file size and the time against
// libpng's default encode of the same pixels measured in the same process; `cpuMs`, the
// process's CPU time an encode (every thread). BM_EncodePortable is the browser's encoder (one
// thread, no zlib). BM_EncodePairs times the two encoders in turn, an encode of each an
// iteration, so that the machine's drift moves both alike.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "BenchGame.h"
#include "BenchScene.h"
#include "platform/Log.h"
#include "platform/render/Png.h"
#include "platform/render/PngStream.h"

using namespace denim;

namespace {

constexpr PixelRect kRect{6, 560, 1068, 800};

// The benchmark scene mid-walk, rendered once: the synthetic picture.
void PoseFrame(bench::Context& ctx, World& world) {
  ctx.renderer->Attach(world);
  bench::Scene scene = bench::BuildScene(world);
  scene.Animate(0.4f);
  world.Step(1.0 / 60);
}

enum Picture : int { kSynthetic, kRealPhoto };

const char* PictureName(int picture) {
  return picture == kSynthetic ? "synthetic scene" : "the game's photo";
}

// The picture's pixels, made once a process; null (and `error` said) when it cannot be made.
std::shared_ptr<const Texture> PictureOf(int picture, std::string& error) {
  static std::shared_ptr<const Texture> made[2];
  static std::string failed[2];
  if (!made[picture] && failed[picture].empty()) {
    bench::Context ctx(1080, 1920);
    if (!ctx.ok) {
      failed[picture] = "no GL ES context";
    } else if (picture == kSynthetic) {
      World world;
      PoseFrame(ctx, world);
      made[picture] = ctx.renderer->ReadPixels(kRect);
    } else {
      bench::GameWorld g(&ctx);
      if (g.TakePhoto()) made[picture] = g.WrittenPhoto();
      if (!made[picture]) failed[picture] = g.Failed() ? g.Error() : "no photo";
    }
  }
  error = failed[picture];
  return made[picture];
}

void Label(benchmark::State& state, const Texture& t, int picture) {
  state.SetLabel(std::string(PictureName(picture)) + " " + std::to_string(t.width()) + "x" +
                 std::to_string(t.height()) + "; peer: libpng defaults");
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// libpng's default encode of `tex`: the best wall seconds of a few, and its size.
std::pair<double, size_t> Libpng(const Texture& tex) {
  std::string png;
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double t0 = WallSeconds();
    EncodePng(tex, png, PngSpeed::Default);
    best = std::min(best, WallSeconds() - t0);
  }
  return {best, png.size()};
}

bool DecodesTo(const std::string& png, const Texture& tex) {
  const auto back = DecodePng(png);
  return back && back->width() == tex.width() && back->Pixels() == tex.Pixels();
}

// Read-back plus PNG of the synthetic picture's rectangle of a rendered frame. `same` = 1
// when the file decodes to exactly the pixels read.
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
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["same"] = DecodesTo(png, *tex) ? 1 : 0;
  Label(state, *tex, kSynthetic);
}

void BM_PhotoFast(benchmark::State& state) {
  Photo(state, PngSpeed::Fast);
}
void BM_PhotoLibpngDefault(benchmark::State& state) {
  Photo(state, PngSpeed::Default);
}
BENCHMARK(BM_PhotoFast)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoLibpngDefault)->UseRealTime()->Unit(benchmark::kMillisecond);

// Encoding alone, with all of the machine's cores and with one. The fast encoder deflates
// strips on threads; libpng uses one thread, so its figure is the same on one core.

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

void Encode(benchmark::State& state, PngSpeed speed, bool oneCore) {
  const int picture = static_cast<int>(state.range(0));
  std::string error;
  const auto tex = PictureOf(picture, error);
  if (!tex) return state.SkipWithError(error.c_str());
  const auto [libpngSeconds, libpngBytes] = Libpng(*tex);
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
  const double wall = (WallSeconds() - wall0) / n, cpu = (ProcessCpuSeconds() - cpu0) / n;
  if (!DecodesTo(png, *tex)) return state.SkipWithError("the PNG does not decode to the picture");
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["cpuMs"] = cpu * 1e3;
  state.counters["xLibpngTime"] = wall / libpngSeconds;
  state.counters["xLibpngBytes"] =
      static_cast<double>(png.size()) / static_cast<double>(libpngBytes);
  Label(state, *tex, picture);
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
BENCHMARK(BM_EncodeFast)
    ->Arg(kSynthetic)
    ->Arg(kRealPhoto)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeFastOneCore)
    ->Arg(kSynthetic)
    ->Arg(kRealPhoto)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeLibpngDefault)
    ->Arg(kSynthetic)
    ->Arg(kRealPhoto)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The browser's plain-code encoder (no zlib there, one thread) on the same pictures, against
// libpng's defaults: its size is the aim (within 1.3x), its time what a photo costs a page.
void BM_EncodePortable(benchmark::State& state) {
  const int picture = static_cast<int>(state.range(0));
  std::string error;
  const auto tex = PictureOf(picture, error);
  if (!tex) return state.SkipWithError(error.c_str());
  const auto [libpngSeconds, libpngBytes] = Libpng(*tex);
  std::string png;
  const double wall0 = WallSeconds();
  for (auto _ : state) {
    EncodePngPortable(tex->Pixels().data(), tex->width(), tex->height(), tex->BytesPerPixel(), true,
                      png);
    benchmark::DoNotOptimize(png.data());
  }
  const double wall = (WallSeconds() - wall0) / static_cast<double>(state.iterations());
  if (!DecodesTo(png, *tex)) return state.SkipWithError("the PNG does not decode to the picture");
  state.counters["bytes"] = static_cast<double>(png.size());
  state.counters["xLibpngTime"] = wall / libpngSeconds;
  state.counters["xLibpngBytes"] =
      static_cast<double>(png.size()) / static_cast<double>(libpngBytes);
  Label(state, *tex, picture);
}
BENCHMARK(BM_EncodePortable)
    ->Arg(kSynthetic)
    ->Arg(kRealPhoto)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The pair in turn: each iteration one fast encode and one libpng default encode of the same
// picture, each timed on its own. The Time column is the pair's; `fastMs` and `libpngMs` the
// mean of each, `xLibpngTime` their ratio (wall, all cores; `xLibpngCpu` the same in CPU time).
void BM_EncodePairs(benchmark::State& state) {
  const int picture = static_cast<int>(state.range(0));
  std::string error;
  const auto tex = PictureOf(picture, error);
  if (!tex) return state.SkipWithError(error.c_str());
  std::string fast, libpng;
  double fastWall = 0, libpngWall = 0, fastCpu = 0, libpngCpu = 0;
  for (auto _ : state) {
    double w = WallSeconds(), c = ProcessCpuSeconds();
    EncodePng(*tex, fast, PngSpeed::Fast);
    fastWall += WallSeconds() - w;
    fastCpu += ProcessCpuSeconds() - c;
    w = WallSeconds(), c = ProcessCpuSeconds();
    EncodePng(*tex, libpng, PngSpeed::Default);
    libpngWall += WallSeconds() - w;
    libpngCpu += ProcessCpuSeconds() - c;
  }
  if (!DecodesTo(fast, *tex)) return state.SkipWithError("the PNG does not decode to the picture");
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fast.size());
  state.counters["libpngBytes"] = static_cast<double>(libpng.size());
  state.counters["xLibpngBytes"] =
      static_cast<double>(fast.size()) / static_cast<double>(libpng.size());
  state.counters["fastMs"] = fastWall / n * 1e3;
  state.counters["libpngMs"] = libpngWall / n * 1e3;
  state.counters["xLibpngTime"] = fastWall / libpngWall;
  state.counters["xLibpngCpu"] = fastCpu / libpngCpu;
  Label(state, *tex, picture);
}
BENCHMARK(BM_EncodePairs)
    ->Arg(kSynthetic)
    ->Arg(kRealPhoto)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
