// What the service stand-ins cost the game: one analytics event (a line appended to the file,
// on the disk of DENIM_BENCH_DIR, default /tmp) against the bare open, write and close of the
// same line, and an empty frame with the ad network attached (banner shown, debugger closed)
// against one without it. Each benchmark checks that it did what it times: every event is a
// line of the file, the banner shows.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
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

long Lines(const std::string& path) {
  std::string text;
  if (!Files::ReadAll(path, text)) return -1;
  return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// The line one event writes, as the analytics writer writes it.
std::string EventLine() {
  BenchDir dir;
  {
    FileAnalytics(dir.path + "/one.jsonl")
        .NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  }
  std::string line;
  Files::ReadAll(dir.path + "/one.jsonl", line);
  return line;
}

void BM_AnalyticsEvent(benchmark::State& state) {
  BenchDir dir;
  Log::SetQuiet(true);
  const std::string path = dir.path + "/analytics.jsonl";
  std::optional<FileAnalytics> analytics(std::in_place, path);
  for (auto _ : state) analytics->NewProgressionEvent(ProgressionStatus::Start, "Game Launched");
  analytics.reset();
  if (Lines(path) != static_cast<long>(state.iterations())) {
    return state.SkipWithError("the analytics file lacks events");
  }
  state.SetLabel("peer: BM_BareAppendLine");
}
BENCHMARK(BM_AnalyticsEvent);

// The peer: the same line appended by a bare open, write and close.
void BM_BareAppendLine(benchmark::State& state) {
  BenchDir dir;
  const std::string path = dir.path + "/analytics.jsonl";
  const std::string line = EventLine();
  if (line.empty()) return state.SkipWithError("no event line to write");
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, line.data(), line.size()) != static_cast<long>(line.size())) {
      state.SkipWithError("bare append failed");
      if (fd >= 0) ::close(fd);
      break;
    }
    ::close(fd);
  }
  state.SetLabel("the peer of BM_AnalyticsEvent");
}
BENCHMARK(BM_BareAppendLine);

void BM_EmptyFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.Step(1.0 / 60);
  state.SetLabel("the peer of BM_EmptyFrameWithAdNetwork");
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
  if (!ads.Overlay().BannerShown()) return state.SkipWithError("the banner does not show");
  for (auto _ : state) world.Step(1.0 / 60);
  if (!ads.Overlay().BannerShown()) return state.SkipWithError("the banner went");
  state.SetLabel("peer: BM_EmptyFrame (the same frame without the ad network)");
}
BENCHMARK(BM_EmptyFrameWithAdNetwork);

}  // namespace
}  // namespace denim

BENCHMARK_MAIN();
