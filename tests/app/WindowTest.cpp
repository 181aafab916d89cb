// The game in a real window on an X server of the test's own, played with real mouse events
// from xdotool at three window sizes: where a click lands on the game's screen (bars
// included), resizing (and drawing at the new size), focus, the close button and Ctrl-C, a
// recorded session replayed headless; and the window's multisampled edges.
#include "platform/Window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "XServer.h"
#include "platform/render/Png.h"
#include "platform/render/RenderBackend.h"
#include "support/ChildProcess.h"
#include "support/FileTestSupport.h"
#include "support/RunDenim.h"
#include "support/TraceReader.h"

namespace denim {
namespace {

using test::TempDir;
using testing::ReadTrace;

TEST(WindowArea, ThePortraitAreaAndWhereAPixelOfItLands) {
  struct Case {
    int width, height;
    ScreenArea area;
  };
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},      // exactly 9:16
      {800, 1000, {119, 0, 562, 1000}},  // too wide: bars left and right
      {900, 900, {197, 0, 506, 900}},
      {600, 1400, {0, 167, 600, 1066}},  // too tall: bars above and below
      {1, 1, {0, 0, 1, 1}},              // never empty
  };
  for (const Case& c : cases) {
    const ScreenArea a = PortraitArea(c.width, c.height);
    EXPECT_EQ(a.x, c.area.x) << c.width << "x" << c.height;
    EXPECT_EQ(a.y, c.area.y) << c.width << "x" << c.height;
    EXPECT_EQ(a.width, c.area.width) << c.width << "x" << c.height;
    EXPECT_EQ(a.height, c.area.height) << c.width << "x" << c.height;
  }
  const ScreenArea wide{119, 0, 562, 1000};
  // Whole pixels of a screen of the area's own size, or of another one it is scaled to.
  EXPECT_EQ(AreaToScreen(wide, 562, 1000, 119, 0, false), (Vec2{0, 0}));
  EXPECT_EQ(AreaToScreen(wide, 562, 1000, 680.9f, 999.5f, false), (Vec2{561, 999}));
  EXPECT_EQ(AreaToScreen(wide, 1124, 2000, 400.5f, 10, false), (Vec2{563, 20}));
  // On a bar: nothing, unless a finger already down is kept on the edge.
  EXPECT_FALSE(AreaToScreen(wide, 562, 1000, 118.9f, 500, false));
  EXPECT_FALSE(AreaToScreen(wide, 562, 1000, 681, 500, false));
  EXPECT_EQ(AreaToScreen(wide, 562, 1000, 50, -20, true), (Vec2{0, 0}));
  EXPECT_EQ(AreaToScreen(wide, 562, 1000, 790, 1200, true), (Vec2{561, 999}));
}

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The points of a recording's downs, in order.
std::vector<Point> Downs(const std::string& recording) {
  std::vector<Point> out;
  for (const std::string& line : Lines(recording)) {
    std::istringstream in(line);
    std::string time, command;
    float x = 0, y = 0;
    if (in >> time >> command >> x >> y && command == "down") {
      out.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
  }
  return out;
}

// The game in its window: the trace it writes, waited on by game events rather than by time.
class WindowRun {
 public:
  WindowRun(const test::XServer& x, const TempDir& d, const std::vector<std::string>& args)
      : trace_(d / "window.jsonl") {
    std::vector<std::string> all = {"--trace",     trace_,       "--data-dir",     d / "wdata",
                                    "--cache-dir", d / "wcache", "--pictures-dir", d / "wpictures"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string out = d / "window.out";
    output_ = out;
    pid_ = ::fork();
    if (pid_ != 0) return;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(fd, STDERR_FILENO);
    }
    ::setenv("DISPLAY", x.Name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    // A sound device that plays nothing: the test is heard by nobody.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    std::vector<char*> argv{const_cast<char*>(DENIM_BINARY)};
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DENIM_BINARY, argv.data());
    ::_exit(127);
  }
  ~WindowRun() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until the trace has an event after the last one found that matches; false when the
  // game ended or it hung first.
  bool WaitFor(const std::function<bool(const Json&)>& match, const std::string& what) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(testing::kHangSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<Json> events = ReadTrace(trace_);
      for (size_t i = next_; i < events.size(); ++i) {
        if (!match(events[i])) continue;
        next_ = i + 1;
        return true;
      }
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ended_ = true;
        ADD_FAILURE() << "the game ended while waiting for " << what << ": "
                      << test::ReadFile(output_).value_or("");
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "no " << what << " in the trace within " << testing::kHangSeconds << " s";
    return false;
  }
  bool WaitFor(const std::string& ev, const std::string& key, const Json& value) {
    return WaitFor([&](const Json& e) { return e["ev"] == ev && e.value(key, Json()) == value; },
                   ev + " " + key + "=" + value.dump());
  }
  // A control shown ignores presses for 0.35 s: the finger waits that long and a little more.
  bool WaitVisible(const std::string& name, bool on) {
    const bool seen = WaitFor(
        [&](const Json& e) { return e["ev"] == "visible" && e["name"] == name && e["on"] == on; },
        name + (on ? " shown" : " hidden"));
    if (seen && on) std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return seen;
  }
  bool Seen(const std::function<bool(const Json&)>& match) const {
    for (const Json& e : ReadTrace(trace_)) {
      if (match(e)) return true;
    }
    return false;
  }
  std::optional<testing::ChildEnd> End() {
    ended_ = true;
    return testing::WaitChild(pid_);
  }
  pid_t pid() const { return pid_; }
  const std::string& Trace() const { return trace_; }
  std::string Output() const { return test::ReadFile(output_).value_or(""); }

 private:
  std::string trace_;
  std::string output_;
  pid_t pid_ = -1;
  bool ended_ = false;
  size_t next_ = 0;
};

// A control ignores a click that comes too soon after it appeared: the trace says so and the
// mouse clicks again. A recorded run steps its clock by a fixed dt a frame, so on a loaded
// machine 0.35 s of it can take many seconds: the clicks go on until a hang, not for a count.
bool ClickUntilPressed(WindowRun& game, const std::function<void()>& click,
                       const std::string& name) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(testing::kHangSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    click();
    bool taken = false;
    const bool answered = game.WaitFor(
        [&](const Json& e) {
          const bool match = (e["ev"] == "control" || e["ev"] == "guarded") && e["name"] == name;
          if (match) taken = e["ev"] == "control";
          return match;
        },
        name + " pressed");
    if (!answered) return false;
    if (taken) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  return false;
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

class Xdotool {
 public:
  Xdotool(const test::XServer& x)
      : prefix_("DISPLAY=" + x.Name() + " timeout " +
                std::to_string(static_cast<int>(testing::kHangSeconds)) + " xdotool ") {}
  unsigned long FindWindow() {
    const std::string id = Shell(prefix_ + "search --sync --onlyvisible --name '^Denim Atelier$'");
    window_ = std::strtoul(id.c_str(), nullptr, 10);
    return window_;
  }
  void Click(Point p) { Run(At(p) + " click 1"); }
  // Down, two moves a tenth of a second apart, up: frames see the finger go down, move, lift.
  void Drag(Point from, Point to) {
    const Point mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
    Run(At(from) + " mousedown 1 sleep 0.1 " + At(mid) + " sleep 0.1 " + At(to) +
        " sleep 0.1 mouseup 1");
  }
  // Moved to the screen's top first (beside the focus-taking window at its corner), so that an
  // enlarged window stays on the screen: a grab of a window partly off it fails.
  void Resize(int width, int height) {
    const std::string id = std::to_string(window_);
    Run("windowmove --sync " + id + " 40 0 windowsize --sync " + id + " " + std::to_string(width) +
        " " + std::to_string(height));
  }

 private:
  std::string At(Point p) const {
    return "mousemove --window " + std::to_string(window_) + " " + std::to_string(p.x) + " " +
           std::to_string(p.y);
  }
  void Run(const std::string& args) { Shell(prefix_ + args + " 2>&1"); }
  std::string prefix_;
  unsigned long window_ = 0;
};

// Where a screen pixel shows in the window, and the screen pixel the window gives back there.
struct Mapping {
  ScreenArea area;
  int screenWidth;
  int screenHeight;
  Point ToWindow(Point p) const {
    return {area.x + static_cast<int>((p.x + 0.5) * area.width / screenWidth),
            area.y + static_cast<int>((p.y + 0.5) * area.height / screenHeight)};
  }
  Point Back(Point w) const {
    return {
        static_cast<int>(std::floor(static_cast<double>(w.x - area.x) * screenWidth / area.width)),
        static_cast<int>(
            std::floor(static_cast<double>(w.y - area.y) * screenHeight / area.height))};
  }
};

bool Black(const uint8_t* p) {
  return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Bars are black; the game's screen fills its area, with its light background at the edges.
void CheckGrab(const test::Grab& g, const ScreenArea& a) {
  ASSERT_GT(g.width, 0);
  int black = 0, inside = 0;
  for (int y = 0; y < g.height; y += 7) {
    for (int x = 0; x < g.width; x += 7) {
      const bool in = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
      if (!in) {
        ASSERT_TRUE(Black(g.At(x, y))) << "a bar is not black at " << x << "," << y;
        continue;
      }
      ++inside;
      black += Black(g.At(x, y)) ? 1 : 0;
    }
  }
  EXPECT_LT(black, inside / 50) << "the game's area is not filled";
  for (int y = a.y + 40; y < a.y + a.height - 40; y += 97) {
    const uint8_t* left = g.At(a.x + 2, y);
    EXPECT_GT(left[0] + left[1] + left[2], 300) << "the left edge of the game at row " << y;
  }
}

// Where StartButton, JeansColor2, NextButton and Sticker0 are on a screen of this size: a
// headless run presses them and its recording says where the presses went.
std::vector<Point> LocateControls(const TempDir& d, int width, int height) {
  test::WriteFile(d / "locate.txt",
                  "0.8 press StartButton\n+0.8 press JeansColor2\n+0.5 press NextButton\n"
                  "+0.6 press Sticker0\n+0.1 quit\n");
  auto located = testing::RunDenim(
      "--headless --size " + std::to_string(width) + "x" + std::to_string(height) + " --script " +
      d / "locate.txt" + " --record " + d / "locate.rec" + " --data-dir " + d / "ldata" +
      " --cache-dir " + d / "lcache" + " --pictures-dir " + d / "lpictures");
  EXPECT_EQ(located.status, 0) << located.output;
  return Downs(test::ReadFile(d / "locate.rec").value_or(""));
}

struct WindowCase {
  const char* name;
  int width, height;
  ScreenArea area;                // where the game shows as the window opens
  int resizeWidth, resizeHeight;  // 0: not resized
  ScreenArea resized;
  bool closeButton;  // else Ctrl-C
};

// The pixels of the area whose right-hand neighbour differs by more than half the range in a
// channel. A picture enlarged twice or more by filtering has none (neighbours then lie at most
// half a source pixel apart, so their step is at most half of one); a picture drawn at the
// area's size has them wherever a dark edge meets a light one.
int SteepSteps(const test::Grab& g, const ScreenArea& a) {
  int steep = 0;
  for (int y = a.y; y < a.y + a.height; ++y) {
    for (int x = a.x; x + 1 < a.x + a.width; ++x) {
      const uint8_t* p = g.At(x, y);
      const uint8_t* q = g.At(x + 1, y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - q[c]) > 140) {
          ++steep;
          break;
        }
      }
    }
  }
  return steep;
}

// DENIM_WINDOW_GRABS=DIR keeps the test's window grabs as PNGs there, to look at.
void KeepGrab(const test::Grab& g, const std::string& name) {
  const char* dir = std::getenv("DENIM_WINDOW_GRABS");
  if (!dir || !*dir) return;
  std::string png;
  if (EncodePng(g.rgb.data(), g.width, g.height, 3, false, png)) {
    test::WriteFile(std::string(dir) + "/" + name + ".png", png);
  }
}

TEST(Window, AStartOfALevelPlayedWithTheMouseAndReplayedHeadless) {
  const std::string missing = test::XServer::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  const WindowCase cases[] = {
      {"default window, resized to a square, closed",
       540,
       960,
       {0, 0, 540, 960},
       900,
       900,
       {197, 0, 506, 900},
       true},
      {"wide window, stopped by Ctrl-C", 800, 1000, {119, 0, 562, 1000}, 0, 0, {}, false},
      // Doubled: drawn at the new size, the picture stays sharp.
      {"small window, doubled, closed",
       288,
       512,
       {0, 0, 288, 512},
       576,
       1024,
       {0, 0, 576, 1024},
       true},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const int sw = c.area.width, sh = c.area.height;
    const std::string size = std::to_string(sw) + "x" + std::to_string(sh);
    const std::vector<Point> controls = LocateControls(d, sw, sh);
    ASSERT_EQ(controls.size(), 4u);
    const Point jeansFrom{sw / 2, sh * 60 / 100}, jeansTo{sw * 56 / 100, sh * 55 / 100};

    test::XServer x;
    ASSERT_TRUE(x.ok()) << x.Error();
    WindowRun game(x, d,
                   {"--window", std::to_string(c.width) + "x" + std::to_string(c.height),
                    "--record", d / "session.txt", "--seed", "3"});
    ASSERT_TRUE(game.WaitVisible("StartButton", true));
    Xdotool mouse(x);
    const unsigned long window = mouse.FindWindow();
    ASSERT_NE(window, 0u) << game.Output();

    Mapping map{c.area, sw, sh};
    std::vector<Point> expected;
    auto click = [&](Point screen) {
      const Point w = map.ToWindow(screen);
      expected.push_back(map.Back(w));
      mouse.Click(w);
    };
    if (c.area.x > 0) {
      // On the bar beside the start area: the game must not see it.
      mouse.Click({c.area.x / 2, map.ToWindow(controls[0]).y});
    }
    auto press = [&](Point screen, const std::string& name) {
      return ClickUntilPressed(
          game, [&] { click(screen); }, name);
    };
    ASSERT_TRUE(press(controls[0], "StartButton"));
    ASSERT_TRUE(game.WaitVisible("JeansColor2", true));
    ASSERT_TRUE(press(controls[1], "JeansColor2"));
    if (c.resizeWidth > 0) {
      mouse.Resize(c.resizeWidth, c.resizeHeight);
      map.area = c.resized;
    }
    ASSERT_TRUE(press(controls[2], "NextButton"));
    ASSERT_TRUE(game.WaitVisible("Sticker0", true));
    ASSERT_TRUE(press(controls[3], "Sticker0"));
    const Point from = map.ToWindow(jeansFrom);
    expected.push_back(map.Back(from));
    mouse.Drag(from, map.ToWindow(jeansTo));
    // Where the sticker stage is in, the chooser hides for the preview and the lift of the drag
    // shows the done button; before, the drag reaches the game (the recording has it) and
    // nothing answers.
    if (game.Seen([](const Json& e) {
          return e["ev"] == "visible" && e["name"] == "Sticker0" && e["on"] == false;
        })) {
      EXPECT_TRUE(game.WaitVisible("DoneButton", true));
    }

    ASSERT_TRUE(x.FocusElsewhere());
    ASSERT_TRUE(game.WaitFor("focus", "on", false));
    ASSERT_TRUE(x.Focus(window));
    ASSERT_TRUE(game.WaitFor("focus", "on", true));
    EXPECT_TRUE(game.Seen([](const Json& e) {
      return e["ev"] == "focus" && e["on"] == false && e.value("music", "") == "paused";
    })) << "the music did not pause";
    EXPECT_TRUE(game.Seen([](const Json& e) {
      return e["ev"] == "focus" && e["on"] == true && e.value("music", "") == "resumed";
    })) << "the music did not resume";

    const std::optional<test::Grab> grab = x.GrabWindow(window);
    ASSERT_TRUE(grab);
    CheckGrab(*grab, map.area);
    KeepGrab(*grab, std::to_string(c.width) + "x" + std::to_string(c.height));
    if (c.resized.width >= 2 * c.area.width) {
      EXPECT_GT(SteepSteps(*grab, map.area), map.area.height / 4)
          << "the enlarged window shows its first size's picture, scaled";
    }

    if (c.closeButton) {
      ASSERT_TRUE(x.Close(window));
    } else {
      ASSERT_EQ(::kill(game.pid(), SIGINT), 0);
    }
    const auto end = game.End();
    ASSERT_TRUE(end) << "the game did not end";
    EXPECT_EQ(end->status, c.closeButton ? 0 : 130) << game.Output();

    // Every press and the drag went to the screen pixel under the mouse, the bar's went nowhere.
    const std::string session = test::ReadFile(d / "session.txt").value_or("");
    EXPECT_EQ(Downs(session), expected) << session;
    ASSERT_GE(session.size(), 5u);
    EXPECT_EQ(session.substr(session.size() - 5), "quit\n");
    EXPECT_NE(session.find("--size " + size + " --seed 3"), std::string::npos) << session;

    // Played back headless, the session gives the window's own trace, frame for frame.
    auto replay =
        testing::RunDenim("--headless --size " + size + " --seed 3 --script " + d / "session.txt" +
                          " --trace " + d / "replay.jsonl" + " --data-dir " + d / "rdata" +
                          " --cache-dir " + d / "rcache" + " --pictures-dir " + d / "rpictures");
    ASSERT_EQ(replay.status, 0) << replay.output;
    std::vector<std::string> played = Lines(test::ReadFile(game.Trace()).value_or(""));
    if (!c.closeButton) {
      ASSERT_FALSE(played.empty());
      EXPECT_NE(played.back().find("stopped by SIGINT"), std::string::npos) << played.back();
      played.pop_back();  // the stop is the window's; the replay ends at its quit
    }
    const std::vector<std::string> replayed =
        Lines(test::ReadFile(d / "replay.jsonl").value_or(""));
    EXPECT_EQ(replayed, played);
  }
}

// Without --seed each launch draws from the clock; the trace's first line and the recording's
// replay command carry the seed, and the replay is the session's own trace.
TEST(Window, ALaunchWithoutASeedDrawsFromTheClockAndItsRecordingReplaysExactly) {
  const std::string missing = test::XServer::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  std::vector<uint64_t> seeds;
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    TempDir d;
    test::XServer x;
    ASSERT_TRUE(x.ok()) << x.Error();
    WindowRun game(x, d, {"--record", d / "session.txt"});
    ASSERT_TRUE(game.WaitVisible("StartButton", true));
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    const auto end = game.End();
    ASSERT_TRUE(end) << "the game did not end";
    std::vector<std::string> played = Lines(test::ReadFile(game.Trace()).value_or(""));
    ASSERT_GE(played.size(), 2u);
    const Json first = Json::parse(played[0]);
    ASSERT_EQ(first["ev"], "seed") << played[0];
    const uint64_t seed = first["value"].get<uint64_t>();
    seeds.push_back(seed);
    const std::string session = test::ReadFile(d / "session.txt").value_or("");
    const std::string replay = "# Replay it: denim ";
    const size_t at = session.find(replay);
    ASSERT_NE(at, std::string::npos) << session;
    const std::string command =
        session.substr(at + replay.size(), session.find('\n', at) - at - replay.size());
    EXPECT_NE(command.find(" --seed " + std::to_string(seed) + " "), std::string::npos) << command;
    auto r = testing::RunDenim(command + " --trace " + d / "replay.jsonl" + " --data-dir " +
                               d / "rdata" + " --cache-dir " + d / "rcache" + " --pictures-dir " +
                               d / "rpictures");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(played.back().find("stopped by SIGTERM"), std::string::npos) << played.back();
    played.pop_back();
    EXPECT_EQ(Lines(test::ReadFile(d / "replay.jsonl").value_or("")), played);
  }
  EXPECT_NE(seeds[0], seeds[1]);
}

TEST(Window, FullscreenShowsTheGameAtTheScreensHeightWithBars) {
  const std::string missing = test::XServer::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempDir d;
  // The test's screen is 1400 x 1200.
  const ScreenArea area{362, 0, 675, 1200};
  const std::vector<Point> controls = LocateControls(d, area.width, area.height);
  ASSERT_EQ(controls.size(), 4u);
  test::XServer x;
  ASSERT_TRUE(x.ok()) << x.Error();
  WindowRun game(x, d, {"--fullscreen"});
  ASSERT_TRUE(game.WaitVisible("StartButton", true));
  Xdotool mouse(x);
  const unsigned long window = mouse.FindWindow();
  ASSERT_NE(window, 0u) << game.Output();
  const Mapping map{area, area.width, area.height};
  ASSERT_TRUE(ClickUntilPressed(
      game, [&] { mouse.Click(map.ToWindow(controls[0])); }, "StartButton"));
  const std::optional<test::Grab> grab = x.GrabWindow(window);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->width, 1400);
  EXPECT_EQ(grab->height, 1200);
  CheckGrab(*grab, area);
  ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
  const auto end = game.End();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 143) << game.Output();
}

// A white triangle on black drawn into the window's screen: its slanted edges have grey
// pixels, part covered, where a single-sampled screen has only black and white. Then the
// window is doubled and the triangle drawn again: read back in the game's pixels (as a photo
// is), it is the same picture, but for its edges. It runs as a process of its own (this
// binary again, the test below), so that its SDL is the X server's and not a headless surface
// an earlier test opened.
TEST(Window, EdgesDrawnInTheWindowAreSmoothed) {
  const std::string missing = test::XServer::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  test::XServer x;
  ASSERT_TRUE(x.ok()) << x.Error();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string out =
      Shell("DENIM_EDGE_DISPLAY=" + x.Name() + " ALSOFT_DRIVERS=null env -u SDL_VIDEODRIVER " +
            self + " --gtest_filter=Window.EdgesChild 2>&1");
  const size_t at = out.find("edge pixels ");
  ASSERT_NE(at, std::string::npos) << out;
  int white = -1, grey = -1, black = -1, differ = -1;
  std::istringstream in(out.substr(at + 12));
  in >> white >> grey >> black;
  // The triangle covers some 40% of the 90 x 160 screen; its edges cross ~300 pixels.
  EXPECT_GT(white, 3000) << out;
  EXPECT_GT(black, 3000) << out;
  EXPECT_GT(grey, 100) << "an edge of only two colours: not multisampled";
  const size_t resized = out.find("resized differ ");
  ASSERT_NE(resized, std::string::npos) << out;
  std::istringstream(out.substr(resized + 15)) >> differ;
  EXPECT_GE(differ, 0) << out;
  EXPECT_LT(differ, 400) << "the doubled window's read-back is not the game's picture";
}

TEST(Window, EdgesChild) {
  const char* display = std::getenv("DENIM_EDGE_DISPLAY");
  if (!display) GTEST_SKIP() << "the drawing half of Window.EdgesDrawnInTheWindowAreSmoothed";
  ::setenv("DISPLAY", display, 1);
  ::unsetenv("WAYLAND_DISPLAY");
  constexpr int kW = 90, kH = 160;
  Window window;
  std::string error;
  ASSERT_TRUE(window.Open(WindowSettings{kW, kH, false, true}, error)) << error;
  std::unique_ptr<RenderBackend> backend = CreateGlesBackend();
  ASSERT_TRUE(backend);
  auto draw = [&](std::vector<uint8_t>& rgb) {
    backend->BeginFrame(kW, kH, Color::Black(), true);
    UiVertex corners[3];
    corners[0].position = {-0.8f, -0.9f, 0.5f};
    corners[1].position = {0.7f, -0.5f, 0.5f};
    corners[2].position = {-0.3f, 0.9f, 0.5f};
    TriangleBatch batch;
    batch.vertices = corners;
    batch.vertexCount = 3;
    batch.blend = BlendMode::Opaque;
    batch.depthTest = true;
    batch.depthWrite = true;
    backend->DrawTriangles(batch);
    backend->EndScene();
    backend->EndFrame();
    rgb.assign(static_cast<size_t>(kW) * kH * 3, 0);
    const bool read = backend->ReadPixels(0, 0, kW, kH, rgb.data());
    window.Swap();
    return read;
  };
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(draw(first));
  int white = 0, grey = 0, black = 0;
  for (size_t i = 0; i < first.size(); i += 3) {
    const int v = first[i];
    (v > 240 ? white : v < 15 ? black : grey) += 1;
  }
  std::printf("edge pixels %d %d %d\n", white, grey, black);
  Shell("xdotool search --name '^Denim Atelier$' windowsize --sync %@ " + std::to_string(2 * kW) +
        " " + std::to_string(2 * kH));
  for (int i = 0; i < 20; ++i) {
    window.PollEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(window.DrawableWidth(), kW) << "the game's pixels change with the window";
  ASSERT_TRUE(draw(second));
  int differ = 0;
  for (size_t i = 0; i < first.size(); ++i) differ += std::abs(first[i] - second[i]) > 64;
  std::printf("resized differ %d\n", differ);
  std::fflush(stdout);
}

}  // namespace
}  // namespace denim
