// The end of a level on the game's real 1080 x 1920 frame: the share panel's photo capture
// (read-back, PNG, file) with our encoder against libpng's defaults; the frames around the
// photo against the median frame; and a level reload with the ad network and the analytics
// file alive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchScene.h"
#include "app/EngineSession.h"
#include "content/EndPanels.h"
#include "content/Scenes.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/render/Png.h"
#include "platform/services/FileAnalytics.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "services/ScreenShareEndPanel.h"

using namespace denim;

namespace {

constexpr double kDt = 1.0 / 60;

// The game with its service stand-ins, as a run has them.
struct EndWorld {
  explicit EndWorld(bench::Context* ctx)
      : ctx(ctx),
        ads(AdNetworkProfile{}, Settings()),
        analytics("/tmp/denim-bench/data/analytics.jsonl") {
    Files::SetRoots("/tmp/denim-bench/data", "/tmp/denim-bench/cache", "/tmp/denim-bench/pictures");
    Prefs::Open(Files::DataDir() + "/prefs.txt");
    AdSdk::SetCurrent(&ads);
    AnalyticsSdk::SetCurrent(&analytics);
    session.Attach(world, ctx ? ctx->renderer.get() : nullptr);
    ads.Attach(world);
    RegisterScenes();
    world.LoadSceneNow(0);
    Run(1);
  }
  ~EndWorld() {
    AdSdk::SetCurrent(nullptr);
    AnalyticsSdk::SetCurrent(nullptr);
  }
  static AdSettings Settings() {
    AdSettings s;
    s.sdkKey = "bench";
    s.units = {{"Android_Inter", "i"}, {"Android_rewarded", "r"}, {"Android_banner", "b"}};
    return s;
  }
  // Wall seconds of one frame.
  double Step() {
    const auto start = std::chrono::steady_clock::now();
    world.Step(kDt);
    if (ctx) ctx->Sync();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kDt) Step();
  }
  void Press(const std::string& name) {
    SceneObject* o = world.Find(name);
    if (Button* b = o ? o->GetComponent<Button>() : nullptr) b->onClick.Invoke();
  }
  // Plays the level up to the share panel's preview.
  void ToSharePanel() {
    Press("StartButton");
    Run(1);
    for (int i = 0; i < 3; ++i) {
      Press("NextButton");
      Run(0.5);
    }
    Run(3.5);
  }

  bench::Context* ctx;
  World world;
  EngineSession session;
  SimulatedAdNetwork ads;
  FileAnalytics analytics;
};

// Read-back of the photo rectangle, PNG and the atomic write of "shared img.png".
void Capture(benchmark::State& state, PngSpeed speed) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  EndWorld g(&ctx);
  g.ToSharePanel();
  const PhotoNumbers photo = PhotoNumbersFor({1080, 1920});
  const Rect r =
      ScreenShareEndPanel::PhotoRect({1080, 1300}, 1, photo.crop, photo.bottomCut, {1080, 1920});
  const int w = static_cast<int>(r.width);
  const int h = static_cast<int>(r.height) - photo.crop;
  const std::string path = Files::CacheDir() + "/" + ScreenShareEndPanel::kPhotoName;
  size_t bytes = 0;
  for (auto _ : state) {
    Texture t(w, h, TextureFormat::RGB8, true);
    ctx.renderer->ReadPixels(t, PixelRect{0, static_cast<int>(r.y), w, static_cast<int>(r.height)});
    std::string png;
    EncodePng(t, png, speed);
    WriteOptions options;
    options.mode = 0600;
    options.traced = false;
    Files::WriteAtomic(path, png, options);
    bytes = png.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PhotoCapture(benchmark::State& state) {
  Capture(state, PngSpeed::Fast);
}
BENCHMARK(BM_PhotoCapture)->Apply(bench::AsFrame);

void BM_PhotoCaptureLibpngDefaults(benchmark::State& state) {
  Capture(state, PngSpeed::Default);
}
BENCHMARK(BM_PhotoCaptureLibpngDefaults)->Apply(bench::AsFrame);

// The frames of the photo sequence (from the press to the likes' start) against the median of
// the 60 frames before it.
void BM_PhotoSequenceFrames(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  EndWorld g(&ctx);
  g.ToSharePanel();
  double median = 0, worst = 0;
  for (auto _ : state) {
    std::vector<double> before;
    for (int i = 0; i < 60; ++i) before.push_back(g.Step());
    std::nth_element(before.begin(), before.begin() + 30, before.end());
    median = before[30];
    g.Press("PhotoButton");
    worst = 0;
    for (int i = 0; i < 20; ++i) {
      const double f = g.Step();
      if (std::getenv("DENIM_BENCH_FRAMES"))
        std::fprintf(stderr, "frame %d: %.1f ms\n", i, f * 1000);
      worst = std::max(worst, f);
    }
  }
  state.counters["median_ms"] = median * 1000;
  state.counters["worst_ms"] = worst * 1000;
  state.counters["worst_over_median"] = worst / median;
}
BENCHMARK(BM_PhotoSequenceFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// From the reload's request to the new scene's first frame, the ad manager and its network
// and the analytics reporter alive (no drawing).
void BM_ReloadWithAdsAndAnalytics(benchmark::State& state) {
  EndWorld g(nullptr);
  g.Run(1);  // the SDK initialised, the ads loaded, the banner shown
  for (auto _ : state) {
    g.world.LoadScene(0);
    g.world.Step(kDt);
    g.world.Step(kDt);
  }
}
BENCHMARK(BM_ReloadWithAdsAndAnalytics)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
