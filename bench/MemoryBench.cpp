// Resident memory of the game as a player's session has it, beside its peer: the minimal SDL +
// GL ES program bench/peers/MinimalGles.cpp (bench_peer_gles), which shows frames on the same
// 1080 x 1920 offscreen window and nothing else.
//
//   bench_MemoryBench [--runs N] [--levels N] [--long N] [--tolerance MB] [--reloads N]
//                     (defaults 3, 10, 30, 3 and 300; 0 leaves the long session or the reloads out)
//   DENIM_GAME=path plays another build of the game (an older one, to compare a change).
//
// 1. Peak: a session of `levels` levels, played headless by a script as a finger would (the
//    start, a jeans colour, a sticker dragged onto her thigh and fixed, painted until next
//    shows, the catwalk, the photo, share, the next level; every third next level's
//    interstitial closed), runs in turn with the peer, `runs` times each, each in a process of
//    its own; the medians of their peaks (the kernel's ru_maxrss) are compared. A run's peak
//    moves by a few MB from one run to the next, so medians, and the goal is at most 64 MB
//    above the peer.
// 2. Level after level: one session of `long` levels, its resident memory read as it plays:
//    after each level (when the next one's start is tapped) and the highest seen during it. It
//    fails when the last level ends more than `tolerance` MB above the second.
// 3. The game scene reloaded `reloads` times in one process on a renderer, nothing played.
//
// Every session must end with status 0 (a script step that cannot be done, such as a press of
// a control that is missing or hidden, ends it with status 3) and its trace must show, level
// by level, the controls the script pressed, the four stages, the photo written and the share
// made; otherwise the benchmark fails with a line naming what was missing. Each session has a
// data folder of its own (progress and tutorial flags start fresh); all share an asset cache,
// filled first by a session that is not counted, so every measured one starts warm.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineSession.h"
#include "content/Scenes.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/render/Renderer.h"

using namespace denim;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kPeerFrames = 600;
constexpr double kGoalAbovePeerMb = 64;
// The script's touches are written for a 270 x 480 screen.
constexpr float kScale = static_cast<float>(kWidth) / 270;
// Frames after each reload: the load, the new scene's first frame (textures upload) and one more.
constexpr int kFramesPerReload = 3;
// A level takes some 25 s of game time; a run far slower than that is stuck.
constexpr double kWallSecondsPerLevel = 240;

// The game the sessions play: this build's, or DENIM_GAME's.
std::string GameBinary() {
  const char* other = std::getenv("DENIM_GAME");
  return other && *other ? other : DENIM_BINARY;
}

double Mb(long kb) {
  return static_cast<double>(kb) / 1024;
}

// A fresh folder under $TMPDIR (else /tmp), removed with everything in it when it goes.
class Scratch {
 public:
  explicit Scratch(const char* what) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/denim-memory-" + what + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// ---------------------------------------------------------------- the session's script

std::string At(float x, float y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g %g", static_cast<double>(x * kScale),
                static_cast<double>(y * kScale));
  return buf;
}

// The presses of level `level` (1-based) in their order, as the trace names them. Every third
// next-level press of a run shows an interstitial first, closed once the next level loaded.
std::vector<std::string> LevelPresses(int level) {
  std::vector<std::string> p;
  if (level > 1 && (level - 1) % 3 == 0) p.push_back("AdCloseButton");
  const std::vector<std::string> rest = {"StartButton", "JeansColor" + std::to_string(level % 6),
                                         "NextButton",  "Sticker0",
                                         "DoneButton",  "NextButton",
                                         "NextButton",  "PhotoButton",
                                         "ShareButton", "NextLevelButton"};
  p.insert(p.end(), rest.begin(), rest.end());
  return p;
}

// `levels` levels, then the next one's start tapped (its resident memory is the last level's
// "after") and the run ended. Times as tests/app/scripts/level_after_level.txt has them.
std::string SessionScript(int levels) {
  static const float kStrokes[][2] = {{125, 220}, {150, 235}, {130, 250}, {145, 225}, {120, 240},
                                      {150, 245}, {135, 215}, {140, 255}, {125, 230}, {150, 225},
                                      {130, 240}, {145, 250}, {120, 225}, {150, 240}, {135, 230},
                                      {140, 220}, {125, 250}, {145, 235}};
  std::ostringstream s;
  s << "# " << levels << " levels: photo, share and the next level each\n";
  for (int level = 1; level <= levels; ++level) {
    s << (level == 1 ? "0.8" : "+4.0") << " press StartButton\n";
    s << "+0.8 press JeansColor" << level % 6 << "\n";
    s << "+0.5 press NextButton\n+0.5 press Sticker0\n";
    s << "+0.3 drag " << At(158, 228) << " " << At(160, 224) << " 0.4\n";
    s << "+0.6 press DoneButton\n+0.5 press NextButton\n";
    s << "+0.8 down " << At(152, 226) << "\n+0.1 move " << At(153, 226) << "\n";
    s << "+0.8 move " << At(152, 227) << "\n";
    for (const auto& p : kStrokes) s << "+0.3 move " << At(p[0], p[1]) << "\n";
    s << "+0.3 up\n";
    s << "+1   press NextButton\n+3.6 press PhotoButton\n";
    s << "+4.0 press ShareButton\n+0.5 press NextLevelButton\n";
    if (level % 3 == 0) s << "+3.6 press AdCloseButton\n";
  }
  s << "+4.0 press StartButton\n+1.0 quit\n";
  return s.str();
}

// ---------------------------------------------------------------- reading the trace

struct LevelSeen {
  std::vector<std::string> presses;
  std::vector<int> stages;
  int photos = 0;  // the photo file written after its press
  int shares = 0;  // shares that reached the share sheet
};

// What a session's trace shows, level by level (a level begins at each scene load).
struct TraceReader {
  std::vector<LevelSeen> levels;
  std::string firstError;

  // Reads one line; true when it is the start of a level after the first being tapped.
  bool Line(const std::string& line) {
    Json e = Json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.contains("ev")) return false;
    const std::string ev = e["ev"].get<std::string>();
    if (ev == "scene") {
      levels.emplace_back();
      return false;
    }
    if (ev == "error" && firstError.empty()) firstError = e.value("text", std::string("?"));
    if (levels.empty()) return false;
    LevelSeen& level = levels.back();
    if (ev == "control") {
      const std::string name = e.value("name", std::string());
      level.presses.push_back(name);
      return levels.size() >= 2 && name == "StartButton" &&
             std::count(level.presses.begin(), level.presses.end(), name) == 1;
    }
    if (ev == "stage") {
      level.stages.push_back(e.value("value", -1));
    } else if (ev == "file") {
      const bool afterPhoto = !level.presses.empty() && level.presses.back() == "PhotoButton";
      if (afterPhoto && e.value("path", std::string()) == "cache/shared img.png") ++level.photos;
    } else if (ev == "share") {
      level.shares += e.value("result", std::string()) == "Shared";
    }
    return false;
  }

  // Empty when the session played its `count` levels as the script meant; else what is missing.
  std::string Check(int count) const {
    if (!firstError.empty()) return "an error line: " + firstError;
    if (static_cast<int>(levels.size()) < count + 1) {
      return std::to_string(levels.size()) + " level loads, not " + std::to_string(count + 1);
    }
    for (int i = 0; i < count; ++i) {
      const LevelSeen& seen = levels[static_cast<size_t>(i)];
      const std::string level = "level " + std::to_string(i + 1) + ": ";
      const std::vector<std::string> want = LevelPresses(i + 1);
      for (size_t k = 0; k < want.size(); ++k) {
        if (k >= seen.presses.size()) return level + "no press of " + want[k];
        if (seen.presses[k] != want[k]) {
          return level + "pressed " + seen.presses[k] + " where " + want[k] + " was meant";
        }
      }
      if (seen.stages != std::vector<int>{0, 1, 2, 3})
        return level + "did not go through its stages";
      if (seen.photos != 1) return level + "no photo written after its press";
      if (seen.shares != 1) return level + "no share made";
    }
    const std::vector<std::string>& last = levels[static_cast<size_t>(count)].presses;
    const std::vector<std::string> want = LevelPresses(count + 1);
    const size_t start = want[0] == "StartButton" ? 1 : 2;
    if (last.size() < start || !std::equal(want.begin(), want.begin() + start, last.begin())) {
      return "level " + std::to_string(count + 1) + " never started";
    }
    return "";
  }
};

// ---------------------------------------------------------------- child processes

long StatusKb(pid_t pid, const char* field) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(f, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// The last line of `path` that the game wrote about itself ("denim: ..."), else its last line.
std::string LastWord(const std::string& path) {
  std::ifstream in(path);
  std::string line, last, own;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    last = line;
    if (line.rfind("denim: ", 0) == 0) own = line;
  }
  return own.empty() ? last : own;
}

struct Run {
  long peakKb = -1;
  std::string failure;  // empty when the run did what it was meant to
  // Resident memory after each level (when the next start was tapped) and the highest seen
  // during it; only for a sampled session.
  std::vector<long> afterKb, highestKb;
};

// Follows a trace file as it grows, a whole line at a time.
class TraceFollower {
 public:
  explicit TraceFollower(std::string path) : path_(std::move(path)) {}
  ~TraceFollower() {
    if (fd_ >= 0) close(fd_);
  }
  template <class F>
  void Poll(F&& line) {
    if (fd_ < 0) fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    char buf[65536];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
      pending_.append(buf, static_cast<size_t>(n));
      for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        line(pending_.substr(0, end));
        pending_.erase(0, end + 1);
      }
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::string pending_;
};

// A session of `levels` levels in a fresh data folder; with `sample`, its resident memory is
// read as it plays.
Run PlaySession(int levels, const std::string& cache, bool sample) {
  Run run;
  Scratch folder("session");
  if (folder.Path().empty()) {
    run.failure = "no scratch folder";
    return run;
  }
  const std::string f = folder.Path();
  std::filesystem::create_directories(f + "/data");
  // The simulated ad network, as ./scripts/play sets it up: the banner and the interstitials.
  std::ofstream(f + "/data/ads.json")
      << R"({"sdkKey": "bench", "units": {"Android_Inter": "i", "Android_rewarded": "r",)"
      << R"( "Android_banner": "b"}})";
  std::ofstream(f + "/session.txt") << SessionScript(levels);
  const pid_t pid = Spawn(
      {GameBinary(), "--headless", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
       "--seed", "5", "--script", f + "/session.txt", "--trace", f + "/trace.jsonl", "--data-dir",
       f + "/data", "--cache-dir", cache, "--pictures-dir", f + "/pictures"},
      f + "/output.txt");
  if (pid < 0) {
    run.failure = "cannot start the game";
    return run;
  }
  TraceReader reader;
  TraceFollower follower(f + "/trace.jsonl");
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration<double>(kWallSecondsPerLevel * (levels + 1));
  int status = 0;
  struct rusage usage {};
  while (true) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 || std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.failure = "the session did not end within " +
                    std::to_string(static_cast<int>(kWallSecondsPerLevel * (levels + 1))) + " s";
      return run;
    }
    const long rss = sample ? StatusKb(pid, "VmRSS") : -1;
    follower.Poll([&](const std::string& line) {
      // The next level's start tapped: the level before it is over.
      if (reader.Line(line) && sample) run.afterKb.push_back(StatusKb(pid, "VmRSS"));
    });
    if (rss > 0 && !reader.levels.empty()) {
      const size_t level = run.afterKb.size();
      if (run.highestKb.size() <= level) run.highestKb.resize(level + 1, 0);
      run.highestKb[level] = std::max(run.highestKb[level], rss);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(sample ? 20 : 200));
  }
  run.peakKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                     : "killed by signal " + std::to_string(WTERMSIG(status))) +
                  ": " + LastWord(f + "/output.txt");
    return run;
  }
  follower.Poll([&](const std::string& line) { reader.Line(line); });
  run.failure = reader.Check(levels);
  return run;
}

Run PlayPeer() {
  Run run;
  Scratch folder("peer");
  const pid_t pid = Spawn({DENIM_PEER, std::to_string(kPeerFrames)}, folder.Path() + "/out.txt");
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    run.failure = "the peer failed: " + LastWord(folder.Path() + "/out.txt");
    return run;
  }
  run.peakKb = usage.ru_maxrss;
  return run;
}

// ---------------------------------------------------------------- reloads in this process

// Runs `child` in a forked process; its peak resident memory in KB, -1 on failure.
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

// The game scene on a renderer, reloaded `reloads` times; prints resident memory as it goes.
int Reloads(int reloads, const std::string& cache) {
  Log::SetQuiet(true);
  Scratch folder("reloads");
  Window window;
  std::string error;
  if (!window.Open(WindowSettings{kWidth, kHeight, true, false}, error)) {
    std::fprintf(stderr, "reloads: %s\n", error.c_str());
    return 1;
  }
  Camera::SetScreenSize(kWidth, kHeight);
  Renderer renderer(CreateGlesBackend());
  Files::SetRoots(folder.Path() + "/data", cache, folder.Path() + "/pictures");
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
  const pid_t self = getpid();
  std::printf("  reloads  resident MB\n");
  std::printf("  %7d  %11.1f\n", 0, Mb(StatusKb(self, "VmRSS")));
  const int step = reloads >= 10 ? reloads / 10 : 1;
  for (int r = 1; r <= reloads; ++r) {
    world.LoadScene(0);
    for (int i = 0; i < kFramesPerReload; ++i) frame();
    if (r % step == 0 || r == reloads) {
      std::printf("  %7d  %11.1f\n", r, Mb(StatusKb(self, "VmRSS")));
      std::fflush(stdout);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- figures

// The middle one of `kbs` (the lower middle for an even count).
long Median(std::vector<long> kbs) {
  std::sort(kbs.begin(), kbs.end());
  return kbs[(kbs.size() - 1) / 2];
}

struct Options {
  int runs = 3;
  int levels = 10;
  int longLevels = 30;
  double toleranceMb = 3;
  int reloads = 300;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs") o.runs = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--levels") o.levels = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--long") o.longLevels = std::max(0, std::atoi(argv[i + 1]));
    if (a == "--tolerance") o.toleranceMb = std::atof(argv[i + 1]);
    if (a == "--reloads") o.reloads = std::max(0, std::atoi(argv[i + 1]));
  }
  return o;
}

bool Failed(const char* what, const Run& run) {
  if (run.failure.empty()) return false;
  std::printf("FAILED: %s: %s\n", what, run.failure.c_str());
  return true;
}

// Section 1: false when a run failed or the goal was missed.
bool Peaks(const Options& o, const std::string& cache) {
  std::printf("peak resident memory, %d x %d offscreen, median of %d runs each, in turn\n", kWidth,
              kHeight, o.runs);
  std::vector<long> peers, sessions;
  for (int r = 0; r < o.runs; ++r) {
    const Run peer = PlayPeer();
    if (Failed("peer", peer)) return false;
    const Run session = PlaySession(o.levels, cache, false);
    if (Failed("session", session)) return false;
    peers.push_back(peer.peakKb);
    sessions.push_back(session.peakKb);
    std::printf("  run %d: peer %.1f MB, session %.1f MB\n", r + 1, Mb(peer.peakKb),
                Mb(session.peakKb));
    std::fflush(stdout);
  }
  const long peer = Median(peers), session = Median(sessions);
  const double above = Mb(session - peer);
  std::printf("%-46s %8.1f MB\n", "peer: bench_peer_gles, clear and present x 600", Mb(peer));
  std::printf("%-46s %8.1f MB\n",
              ("denim --headless, a " + std::to_string(o.levels) + "-level session").c_str(),
              Mb(session));
  const bool met = above <= kGoalAbovePeerMb;
  std::printf("%-46s %8.1f MB (goal: at most %.0f) %s\n", "session above peer", above,
              kGoalAbovePeerMb, met ? "met" : "NOT MET");
  std::printf("%-46s %.1f-%.1f / %.1f-%.1f MB\n", "  runs' range, peer / session",
              Mb(*std::min_element(peers.begin(), peers.end())),
              Mb(*std::max_element(peers.begin(), peers.end())),
              Mb(*std::min_element(sessions.begin(), sessions.end())),
              Mb(*std::max_element(sessions.begin(), sessions.end())));
  return met;
}

// Section 2: false when the run failed or level `long` ended above level 2 by more than the
// tolerance.
bool LevelAfterLevel(const Options& o, const std::string& cache) {
  std::printf(
      "\nresident memory of a %d-level session, after each level and the highest during it\n",
      o.longLevels);
  const Run run = PlaySession(o.longLevels, cache, true);
  if (Failed("long session", run)) return false;
  std::printf("  level   after MB   highest MB\n");
  for (size_t i = 0; i < run.afterKb.size(); ++i) {
    const long highest = i < run.highestKb.size() ? run.highestKb[i] : -1;
    std::printf("  %5zu   %8.1f   %10.1f\n", i + 1, Mb(run.afterKb[i]), Mb(highest));
  }
  std::printf("  peak %.1f MB\n", Mb(run.peakKb));
  if (static_cast<int>(run.afterKb.size()) < o.longLevels || o.longLevels < 2) {
    std::printf("FAILED: long session: %zu levels read, not %d\n", run.afterKb.size(),
                o.longLevels);
    return false;
  }
  const double grew = Mb(run.afterKb.back() - run.afterKb[1]);
  const bool flat = grew <= o.toleranceMb;
  std::printf("level 2 -> %d: %+.1f MB (tolerance %.1f) %s\n", o.longLevels, grew, o.toleranceMb,
              flat ? "flat" : "GROWS");
  return flat;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  std::printf("game: %s\n", GameBinary().c_str());
  std::printf(
      "peer: bench_peer_gles (bench/peers/MinimalGles.cpp): SDL + GL ES 3.0 on the same\n"
      "  %d x %d offscreen window, clearing and presenting %d frames, nothing else\n",
      kWidth, kHeight, kPeerFrames);
  Scratch cache("cache");
  if (cache.Path().empty()) {
    std::printf("FAILED: no scratch folder\n");
    return 1;
  }
  // Fills the asset cache and the kept programs, so every measured start is a warm one.
  if (Failed("the session that fills the cache", PlaySession(3, cache.Path(), false))) return 1;
  bool ok = Peaks(o, cache.Path());
  if (o.longLevels > 0) ok = LevelAfterLevel(o, cache.Path()) && ok;
  if (o.reloads > 0) {
    std::printf("\ngame scene, %d reloads on a renderer in one process\n", o.reloads);
    const std::string path = cache.Path();
    const long peak = PeakOf([&] { return Reloads(o.reloads, path); });
    if (peak < 0) {
      std::printf("FAILED: the reloads did not run\n");
      ok = false;
    } else {
      std::printf("  peak %.1f MB\n", Mb(peak));
    }
  }
  return ok ? 0 : 1;
}
