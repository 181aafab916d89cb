// A settings save against the bare syscalls it is built on, on the same disk, in one run.
// The folder defaults to a fresh one under /tmp; DENIM_BENCH_DIR picks another disk. Disk
// timings wander: compare with --benchmark_repetitions=5 --benchmark_enable_random_interleaving.
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Trace.h"

namespace denim {
namespace {

std::map<std::string, int32_t> TenKeys() {
  return {{"coins", 1250},      {"level", 17},    {"sound", 1},      {"music", 1},
          {"vibrate", 1},       {"stickers", 5},  {"best_stage", 3}, {"ads_removed", 0},
          {"tutorial_done", 1}, {"last_color", 4}};
}

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("DENIM_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/denim-bench-XXXXXX";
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

void BM_PrefsSave10Keys(benchmark::State& state) {
  BenchDir dir;
  Trace::Close();
  Files::SetRoots(dir.path, dir.path + "/cache", dir.path + "/pictures");
  Prefs::Open(dir.path + "/prefs.txt");
  for (const auto& [k, v] : TenKeys()) Prefs::SetInt(k, v);
  for (auto _ : state) {
    if (!Prefs::Save()) {
      state.SkipWithError("save failed");
      break;
    }
  }
  state.SetLabel("peer: BM_BareWriteFsyncRenameFolderFsync");
}

// The same bytes with nothing around them: write, fsync, rename.
void BareSave(benchmark::State& state, bool fsyncFolder) {
  BenchDir dir;
  const std::string bytes = Prefs::Encode(TenKeys());
  const std::string target = dir.path + "/prefs.txt";
  const std::string temp = dir.path + "/prefs.txt.tmp";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != long(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
      state.SkipWithError("bare write failed");
      break;
    }
    if (fsyncFolder) {
      const int d = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
      ::fsync(d);
      ::close(d);
    }
  }
  state.SetLabel(fsyncFolder ? "the peer of BM_PrefsSave10Keys (its syscalls)"
                             : "the peer of BM_PrefsSave10Keys, without the folder fsync");
}

void BM_BareWriteFsyncRename(benchmark::State& state) {
  BareSave(state, false);
}
void BM_BareWriteFsyncRenameFolderFsync(benchmark::State& state) {
  BareSave(state, true);
}

BENCHMARK(BM_PrefsSave10Keys)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWriteFsyncRename)->UseRealTime()->Unit(benchmark::kMicrosecond);
// The same plus the folder fsync that makes the rename itself durable, as Save does.
BENCHMARK(BM_BareWriteFsyncRenameFolderFsync)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace denim

int main(int argc, char** argv) {
  denim::Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
