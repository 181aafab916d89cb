// Peak resident memory of a headless run beside its peer, a minimal SDL + GL ES program on the
// same 1080 x 1920 offscreen window, and the game scene reloaded again and again on a renderer
// (resident memory after each batch of reloads: flat, or it leaks).
//
//   bench_MemoryBench [--reloads N] [--runs N]     (defaults 300 and 5)
//
// Each measurement runs in a process of its own; its peak is the kernel's ru_maxrss. A run's
// peak moves by 10-20 MB from one run to the next (when the rasteriser's and the warm-up's
// threads take memory), so the peer and the level run in turn, `runs` times each, and the
// medians are compared.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/EngineSession.h"
#include "content/Scenes.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/render/Renderer.h"

using namespace denim;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr const char* kFolder = "/tmp/denim-bench-memory";
// Frames after each reload: the load, the new scene's first frame (textures upload) and one more.
constexpr int kFramesPerReload = 3;

long StatusKb(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(f, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

// Runs `child` in a forked process; returns its peak resident memory in KB, -1 on failure.
template <typename F>
long PeakOf(F child) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int status = child();
    std::fflush(stdout);  // _exit does not
    _exit(status);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

int Exec(const std::vector<std::string>& args) {
  const int devnull = open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  return 127;
}

// The level script is written for a 270 x 480 screen: its touches are scaled to this one.
std::string ScaledLevelScript() {
  std::ifstream in(std::string(DENIM_SOURCE_DIR) + "/tests/app/scripts/level_road.txt");
  std::filesystem::create_directories(kFolder);
  const std::string path = std::string(kFolder) + "/level_road_1080.txt";
  std::ofstream out(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string time, command;
    words >> time >> command;
    const int points = command == "drag" ? 4 : (command == "down" || command == "move") ? 2 : 0;
    if (points == 0) {
      out << line << "\n";
      continue;
    }
    out << time << " " << command;
    for (int i = 0; i < points; ++i) {
      float v = 0;
      words >> v;
      out << " " << v * static_cast<float>(kWidth) / 270;
    }
    std::string rest;
    std::getline(words, rest);
    out << rest << "\n";
  }
  return path;
}

int Level() {
  const std::string f = kFolder;
  return Exec({DENIM_BINARY, "--headless", "--size", "1080x1920", "--script", ScaledLevelScript(),
               "--data-dir", f + "/data", "--cache-dir", f + "/cache", "--pictures-dir",
               f + "/pictures"});
}

int Peer() {
  return Exec({DENIM_PEER, "600"});
}

// The game scene on a renderer, reloaded `reloads` times; prints resident memory as it goes.
int Reloads(int reloads) {
  Log::SetQuiet(true);
  Window window;
  std::string error;
  if (!window.Open(WindowSettings{kWidth, kHeight, true, false}, error)) {
    std::fprintf(stderr, "reloads: %s\n", error.c_str());
    return 1;
  }
  Camera::SetScreenSize(kWidth, kHeight);
  Renderer renderer(CreateGlesBackend());
  Files::SetRoots(std::string(kFolder) + "/data", std::string(kFolder) + "/cache",
                  std::string(kFolder) + "/pictures");
  Prefs::Open(Files::DataDir() + "/prefs.txt");
  Audio::Init(AudioMode::None);
  World world;
  EngineSession session;
  session.Attach(world, &renderer);
  RegisterScenes();
  world.LoadSceneNow(0);
  auto frame = [&] {
    world.Step(1.0 / 60);
    window.Swap();
  };
  for (int i = 0; i < 60; ++i) frame();
  std::printf("  reloads  resident MB\n");
  std::printf("  %7d  %11.1f\n", 0, static_cast<double>(StatusKb("VmRSS")) / 1024);
  const int step = reloads >= 10 ? reloads / 10 : 1;
  for (int r = 1; r <= reloads; ++r) {
    world.LoadScene(0);
    for (int i = 0; i < kFramesPerReload; ++i) frame();
    if (r % step == 0 || r == reloads) {
      std::printf("  %7d  %11.1f\n", r, static_cast<double>(StatusKb("VmRSS")) / 1024);
      std::fflush(stdout);
    }
  }
  std::printf("  peak %.1f MB\n", static_cast<double>(StatusKb("VmHWM")) / 1024);
  return 0;
}

// The middle one of `kbs` (the lower middle for an even count); -1 if any run failed.
long Median(std::vector<long> kbs) {
  if (kbs.empty() || std::find(kbs.begin(), kbs.end(), -1) != kbs.end()) return -1;
  std::sort(kbs.begin(), kbs.end());
  return kbs[(kbs.size() - 1) / 2];
}

void PrintPeak(const char* what, long kb) {
  if (kb < 0) {
    std::printf("%-44s failed\n", what);
    return;
  }
  std::printf("%-44s %8.1f MB\n", what, static_cast<double>(kb) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  int reloads = 300;
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--reloads") reloads = std::atoi(argv[i + 1]);
    if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
  }
  std::printf("peak resident memory, %d x %d offscreen window, median of %d runs each\n", kWidth,
              kHeight, runs);
  std::vector<long> peers, levels;
  for (int r = 0; r < runs; ++r) {
    peers.push_back(PeakOf(Peer));
    levels.push_back(PeakOf(Level));
  }
  const long peer = Median(peers);
  const long level = Median(levels);
  PrintPeak("peer: SDL + GL ES, clear and present x 600", peer);
  PrintPeak("denim --headless, one level (level_road.txt)", level);
  if (peer >= 0 && level >= 0) {
    std::printf("%-44s %8.1f MB (goal: at most 64)\n", "level above peer",
                static_cast<double>(level - peer) / 1024);
    std::printf("%-44s %.1f-%.1f / %.1f-%.1f MB\n", "  runs' range, peer / level",
                static_cast<double>(*std::min_element(peers.begin(), peers.end())) / 1024,
                static_cast<double>(*std::max_element(peers.begin(), peers.end())) / 1024,
                static_cast<double>(*std::min_element(levels.begin(), levels.end())) / 1024,
                static_cast<double>(*std::max_element(levels.begin(), levels.end())) / 1024);
  }
  const long reloaded = PeakOf([reloads] { return Reloads(reloads); });
  char what[64];
  std::snprintf(what, sizeof what, "game scene, %d reloads on a renderer", reloads);
  PrintPeak(what, reloaded);
  return peer >= 0 && level >= 0 && reloaded >= 0 ? 0 : 1;
}
