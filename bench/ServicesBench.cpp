// What the service stand-ins cost the game: one analytics event (a line appended to the file,
// on the disk of DENIM_BENCH_DIR, default /tmp), and an empty frame with the ad network
// attached (banner shown, debugger closed) against one without it.
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/services/FileAnalytics.h"
#include "platform/services/SimulatedAdNetwork.h"

namespace denim {
namespace {

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("DENIM_BENCH_DIR");
    std::string pattern = base ? base : "/tmp";
    pattern.append("/denim-bench-XXXXXX");
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~BenchDir() {
    ::nftw(
        path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 8,
        FTW_DEPTH | FTW_PHYS);
  }
  std::string path;
};

void BM_AnalyticsEvent(benchmark::State& state) {
  BenchDir dir;
  Log::SetQuiet(true);
  FileAnalytics analytics(dir.path + "/analytics.jsonl");
  for (auto _ : state) analytics.NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
}
BENCHMARK(BM_AnalyticsEvent);

void BM_EmptyFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

void BM_EmptyFrameWithAdNetwork(benchmark::State& state) {
  World world;
  AdSettings settings;
  settings.units.emplace("Android_banner", "b");
  SimulatedAdNetwork ads(AdNetworkProfile{}, settings);
  ads.Attach(world);
  ads.SetSdkKey("k");
  ads.InitializeSdk();
  for (int i = 0; i < 40; ++i) world.Step(1.0 / 60);
  ads.CreateBanner("b", AdViewPosition::BottomCenter);
  ads.ShowBanner("b");
  for (int i = 0; i < 40; ++i) world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
}
BENCHMARK(BM_EmptyFrameWithAdNetwork);

}  // namespace
}  // namespace denim

BENCHMARK_MAIN();
