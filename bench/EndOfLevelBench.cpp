// The end of a level on the game's real 1080 x 1920 frame, played as a finger would up to the
// share panel of a painted design (bench::GameWorld; any step that does not get there fails
// the benchmark):
// - the photo capture: read-back of the photo frame the share panel took, PNG and the file,
//   with our encoder; its peer is libpng's defaults on the same pixels, timed in the same
//   process (`xLibpngTime`, `xLibpngBytes`), and BM_PhotoCaptureLibpngDefaults times that whole;
// - the photo sequence, from the press to the stage put away: its worst frame against its
//   median frame, each frame's time its median over five levels (DENIM_BENCH_FRAMES=1
//   prints every frame);
// - a level reload with the ad network and the analytics file alive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "BenchGame.h"
#include "BenchScene.h"
#include "content/EndPanels.h"
#include "game/StageHolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Png.h"
#include "platform/services/FileAnalytics.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "services/ScreenShareEndPanel.h"

using namespace denim;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Wall seconds of one frame of `g`, the wait for the GPU included.
double TimedStep(bench::GameWorld& g) {
  const auto start = Clock::now();
  g.Step();
  return SecondsSince(start);
}

// The photo's rectangle on the screen, as the share panel reads it.
PixelRect PhotoReadRect() {
  const PhotoNumbers photo = PhotoNumbersFor({1080, 1920});
  const Rect r =
      ScreenShareEndPanel::PhotoRect({1080, 1300}, 1, photo.crop, photo.bottomCut, {1080, 1920});
  return PixelRect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                   static_cast<int>(r.height)};
}

// Up to the frame that takes the photo, and no further: the frame on screen is the photo's
// (the HUD and the frame's title hidden). False (failed) when no photo was taken.
bool ToPhotoFrame(bench::GameWorld& g) {
  if (!g.ToSharePanel() || !g.Touch("PhotoButton")) return false;
  for (int frame = 0; frame < 10; ++frame) {
    g.Step();
    if (g.Photo()) return true;
  }
  return g.Fail("the photo button took no photo");
}

// Read-back of the photo frame, PNG and the atomic write of "shared img.png", as the share
// panel does them (here on the benchmark's thread, one after the other).
struct PhotoCapture {
  PixelRect rect = PhotoReadRect();
  int width = 0, height = 0;
  std::string path = Files::CacheDir() + "/" + ScreenShareEndPanel::kPhotoName;
  std::string png;
  std::unique_ptr<Texture> last;

  explicit PhotoCapture(const Texture& photo) : width(photo.width()), height(photo.height()) {}
  bool Run(Renderer& renderer, PngSpeed speed) {
    last = std::make_unique<Texture>(width, height, TextureFormat::RGB8);
    if (!renderer.ReadPixels(*last, rect) || !EncodePng(*last, png, speed)) return false;
    WriteOptions options;
    options.mode = 0600;
    options.traced = false;
    options.durable = false;  // as the share panel writes it
    return Files::WriteAtomic(path, png, options);
  }
};

// libpng's default encode of `photo`: its best wall seconds of three, and its size.
std::pair<double, size_t> LibpngPeer(const Texture& photo) {
  std::string png;
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    EncodePng(photo, png, PngSpeed::Default);
    best = std::min(best, SecondsSince(start));
  }
  return {best, png.size()};
}

void Capture(benchmark::State& state, PngSpeed speed) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  bench::GameWorld g(&ctx);
  if (!ToPhotoFrame(g)) return void(g.FailedIn(state));
  const TexturePtr photo = g.Photo();
  PhotoCapture capture(*photo);
  // The world stands still from here: the frame on screen stays the photo's. The peer's three
  // encodes also outlast the share panel's own (faster) encode on its thread.
  const auto [libpngSeconds, libpngBytes] = LibpngPeer(*photo);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!capture.Run(*ctx.renderer, speed)) return state.SkipWithError("the capture failed");
    seconds += SecondsSince(start);
  }
  if (capture.last->Pixels() != photo->Pixels())
    return state.SkipWithError("the frame read back is not the share panel's photo");
  const auto back = DecodePng(capture.png);
  if (!back || back->Pixels() != photo->Pixels())
    return state.SkipWithError("the PNG does not decode to the photo");
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(capture.png.size());
  state.counters["libpngBytes"] = static_cast<double>(libpngBytes);
  state.counters["xLibpngBytes"] =
      static_cast<double>(capture.png.size()) / static_cast<double>(libpngBytes);
  state.counters["libpngEncodeMs"] = libpngSeconds * 1e3;
  // The whole capture (read-back and write too) against libpng's encode alone.
  state.counters["xLibpngTime"] = seconds / n / libpngSeconds;
  state.SetLabel(std::to_string(photo->width()) + "x" + std::to_string(photo->height()) +
                 " photo; peer: libpng defaults");
}

void BM_PhotoCapture(benchmark::State& state) {
  Capture(state, PngSpeed::Fast);
}
BENCHMARK(BM_PhotoCapture)->Apply(bench::AsFrame);

void BM_PhotoCaptureLibpngDefaults(benchmark::State& state) {
  Capture(state, PngSpeed::Default);
}
BENCHMARK(BM_PhotoCaptureLibpngDefaults)->Apply(bench::AsFrame);

bool StagePutAway() {
  LevelManager* level = LevelManager::instance.Get();
  return level && level->stageHolder && !level->stageHolder->gameObject()->activeSelf();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// One level played to its share panel, then its photo sequence: the wall seconds of each frame
// from the press to the stage put away (the capture, the preview, the final card, the file,
// the likes). Empty (and `g` failed) when it did not get there or did not end so.
std::vector<double> PhotoSequence(bench::Context& ctx, std::string& error) {
  bench::GameWorld g(&ctx);
  std::vector<double> frames;
  if (g.ToSharePanel()) {
    g.Run(1);  // the share panel settled, as a player looks at it before the press
    if (g.Touch("PhotoButton")) {
      while (!StagePutAway() && frames.size() < 120) frames.push_back(TimedStep(g));
      if (!g.PhotoWritten() || !g.PanelShown("FinalUI") || !StagePutAway()) {
        g.Fail("the photo sequence did not end with the photo file, the card and the stage away");
      }
    }
  }
  if (g.Failed()) frames.clear();
  error = g.Error();
  return frames;
}

// The frames of the photo sequence against its median frame, over several levels (the
// iterations, 5 by default): each frame's wall time is its median over the levels, so that
// what a frame always costs shows and a stall of the machine in one level does not. Counters:
// `worst_over_median`, the worst such frame against the median of them (`worstFrame`, counted
// from the press's frame); `worst_over_median_each`, the median over the levels of each one's
// own worst frame against its own median. DENIM_BENCH_FRAMES=1 prints every frame of every
// level and their medians.
void BM_PhotoSequenceFrames(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  std::vector<std::vector<double>> levels;
  for (auto _ : state) {
    std::string error;
    levels.push_back(PhotoSequence(ctx, error));
    if (levels.back().empty()) return state.SkipWithError(error.c_str());
  }
  size_t frames = levels.front().size();
  for (const auto& l : levels) frames = std::min(frames, l.size());
  std::vector<double> typical(frames), eachRatio;
  for (size_t i = 0; i < frames; ++i) {
    std::vector<double> at;
    for (const auto& l : levels) at.push_back(l[i]);
    typical[i] = Median(at);
  }
  for (const auto& l : levels)
    eachRatio.push_back(*std::max_element(l.begin(), l.end()) / Median(l));
  const double median = Median(typical);
  const auto worst = std::max_element(typical.begin(), typical.end());
  if (std::getenv("DENIM_BENCH_FRAMES")) {
    for (size_t i = 0; i < frames; ++i) {
      std::fprintf(stderr, "frame %2zu: median %6.1f ms  levels", i, typical[i] * 1e3);
      for (const auto& l : levels) std::fprintf(stderr, " %6.1f", l[i] * 1e3);
      std::fprintf(stderr, "\n");
    }
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["median_ms"] = median * 1e3;
  state.counters["worst_ms"] = *worst * 1e3;
  state.counters["worstFrame"] = static_cast<double>(worst - typical.begin());
  state.counters["worst_over_median"] = *worst / median;
  state.counters["worst_over_median_each"] = Median(eachRatio);
  state.SetLabel("peer: the sequence's median frame");
}
BENCHMARK(BM_PhotoSequenceFrames)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The game with the ad network and the analytics file a run has.
struct ServicesAlive {
  static AdSettings Settings() {
    AdSettings s;
    s.sdkKey = "bench";
    s.units = {{"Android_Inter", "i"}, {"Android_rewarded", "r"}, {"Android_banner", "b"}};
    return s;
  }
  bench::ScratchFolder folder;
  SimulatedAdNetwork ads{AdNetworkProfile{}, Settings()};
  FileAnalytics analytics{folder.Path() + "/analytics.jsonl"};
  ServicesAlive() {
    AdSdk::SetCurrent(&ads);
    AnalyticsSdk::SetCurrent(&analytics);
  }
  ~ServicesAlive() {
    AdSdk::SetCurrent(nullptr);
    AnalyticsSdk::SetCurrent(nullptr);
  }
};

// From the reload's request to the new scene's first frame, the ad manager and its network
// and the analytics reporter alive (no drawing). Fails unless a new level was made.
void BM_ReloadWithAdsAndAnalytics(benchmark::State& state) {
  ServicesAlive services;
  bench::GameWorld g(nullptr);
  services.ads.Attach(g.world);
  g.Run(1);  // the SDK initialised, the ads loaded, the banner shown
  for (auto _ : state) {
    const Ref<LevelManager> was = LevelManager::instance;
    g.world.LoadScene(0);
    g.world.Step(bench::GameWorld::kDt);
    g.world.Step(bench::GameWorld::kDt);
    if (was || !g.Level()) return state.SkipWithError("the scene did not reload");
  }
  state.SetLabel("no peer: the reload's own time");
}
BENCHMARK(BM_ReloadWithAdsAndAnalytics)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
