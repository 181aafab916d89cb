/*
 * Advances a World in steps of a fixed dt, feeding input before each one and taking pictures after
 * it. PrepareRun has to come first, since it sets the folders, trace, random source and input
 * state a run works with, and FinishRun last, to save and close them. In between, Run loads a
 * scene and loops until a quit step, the script's end, a signal, a failure, or the drive hook or
 * its time ceiling ends it. Apply hands shot steps to the loop through shots_, which points into
 * the caller's script, and failures leave their text in failure_ beside a non-zero status.
 */
#include "app/HeadlessRunner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/StopSignal.h"
#include "content/Scenes.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/World.h"

namespace denim {

namespace {
// Slack for rounding in time comparisons: 0.1 added ten times gives slightly less than 1.0, and a
// step due at 1.0 would otherwise slip a frame.
constexpr double kEps = 1e-9;
// A script without quit ends this long after its last step.
constexpr double kTailSeconds = 1.0;

// A drag under way: finger 0 moves on every frame along the line, then lifts.
struct Drag {
  Vec2 from{0, 0};
  Vec2 to{0, 0};
  double start = 0;
  double seconds = 0;
  bool active = false;
};

// A path that cannot be examined counts as no folder; a link to a folder passes, because stat
// follows it.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folders the run ended up with (SetRoots logs why one could not be made).
bool CheckFolders(std::string& error) {
  const std::pair<const char*, const std::string*> folders[] = {
      {"--data-dir", &Files::DataDir()},
      {"--cache-dir", &Files::CacheDir()},
      {"--pictures-dir", &Files::PicturesDir()}};
  for (const auto& [option, path] : folders) {
    if (IsFolder(*path)) continue;
    error = std::string("cannot make the folder ") + *path + " (" + option + ")";
    return false;
  }
  return true;
}
}  // namespace

bool PrepareRun(const Options& o, std::string& error) {
  // The roots come first: the folder check and the store's path below both read them back from
  // Files.
  Files::SetRoots(o.dataDir.empty() ? Files::DefaultDataDir() : o.dataDir,
                  o.cacheDir.empty() ? Files::DefaultCacheDir() : o.cacheDir,
                  o.picturesDir.empty() ? Files::DefaultPicturesDir() : o.picturesDir);
  if (!CheckFolders(error)) return false;
  if (!o.trace.empty() && !Trace::Open(o.trace, &error)) return false;
  // The trace's first line: a run's draws can be replayed with --seed whatever chose them.
  Trace::Emit("seed", {{"value", o.seed}});
  Random::InitState(o.seed);
  Prefs::Open(Files::DataDir() + "/prefs.txt");
  Camera::SetScreenSize(o.width, o.height);
  Input::Reset();
  return true;
}

int FinishRun(int status) {
  // Close stands first in the test below so that the trace is closed even after a failed run. Lost
  // lines turn status 0 into 1 but never replace an earlier failure's status.
  if (Prefs::IsDirty()) Prefs::Save();
  // A trace that lost lines fails the run: it was said once when the first write failed.
  if (!Trace::Close() && status == 0) return 1;
  return status;
}

HeadlessRunner::HeadlessRunner(Options options, RunnerServices services)
    : options_(std::move(options)), services_(std::move(services)) {}

// Only y flips: at height 1000, a script's y of 100 becomes 900.
Vec2 HeadlessRunner::ToScreen(float x, float y) const {
  // Scripts use the top-left origin of a screenshot; the engine the bottom-left.
  return {x, static_cast<float>(options_.height) - y};
}

int HeadlessRunner::Run(const Script& script) {
  World world;
  if (services_.attach) services_.attach(world);
  RegisterScenes();
  const int scene = options_.scene.empty() ? 0 : World::SceneIndex(options_.scene);
  if (scene < 0) {
    failure_ = "no scene named \"" + options_.scene + "\"";
    return 2;
  }
  world.LoadSceneNow(scene);
  // Needs the loaded scene, whose controls the names come from.
  if (!CheckControls(script)) return 3;
  if (services_.afterFrame) services_.afterFrame(world);

  const double last = script.steps.empty() ? 0 : script.steps.back().time;
  // The ceiling may shorten the tail but never drops a step: with the last step at 5, a maxTime of
  // 60 gives 6, 5.5 gives 5.5, and 3 gives 5.
  const double end = std::min(last + kTailSeconds, std::max(last, options_.maxTime));
  size_t next = 0;
  Drag drag;
  bool quit = false;
  while (!quit) {
    if (const int signal = StopSignal()) {
      Log::Line("stopped by " + StopSignalName(signal));
      return 128 + signal;
    }
    if (services_.drive && !services_.drive(world)) break;
    const double frameTime = world.time + options_.dt;
    // Steps due by this frame's clock are fed before the frame runs.
    while (next < script.steps.size() && script.steps[next].time <= frameTime + kEps) {
      const ScriptStep& step = script.steps[next++];
      if (step.command == "quit") {
        // The loop goes on, so other steps due now are still fed and this last frame still runs,
        // shots included.
        quit = true;
        continue;
      }
      if (step.command == "drag") {
        drag = Drag{ToScreen(step.numbers[0], step.numbers[1]),
                    ToScreen(step.numbers[2], step.numbers[3]), step.time, step.numbers[4], true};
        Input::FingerDown(0, drag.from);
        continue;
      }
      if (!Apply(step, world)) return 3;
    }
    // With dt 0.25, a drag at 1.0 lasting 0.5 seconds goes down in the frame ending at 1.0, is
    // halfway at 1.25 and lifts at 1.5. A duration of zero skips the division and finishes in one
    // move.
    if (drag.active && world.time >= drag.start) {
      const double f = drag.seconds <= 0 ? 1.0 : (frameTime - drag.start) / drag.seconds;
      const Vec2 p = Blend(drag.from, drag.to, static_cast<float>(f));
      Input::FingerMove(0, p);
      if (f >= 1.0 - kEps) {
        Input::FingerUp(0, p);
        drag.active = false;
      }
    }
    if (services_.beforeStep) services_.beforeStep(frameTime);
    world.Step(options_.dt);
    for (const ScriptStep* shot : shots_) {
      if (!services_.shot(shot->text)) {
        failure_ = LineFailure(*shot, "cannot write the shot " + shot->text);
        return 3;
      }
    }
    shots_.clear();
    if (services_.afterFrame) services_.afterFrame(world);
    if (services_.present) services_.present();
    // A driven run skips the script's end test, which for an empty script would stop it within a
    // second.
    if (services_.drive) {
      if (world.time + kEps >= options_.maxTime) break;
      continue;
    }
    // A drag still under way holds the run open past the tail, so its finger gets lifted.
    if (next >= script.steps.size() && !drag.active && world.time + kEps >= end) break;
  }
  return 0;
}

// Hidden controls pass here; Apply still refuses a press if the control is not shown when its step
// falls due.
bool HeadlessRunner::CheckControls(const Script& script) {
  if (!services_.controlNames) return true;
  const std::vector<std::string> names = services_.controlNames();
  const std::set<std::string> known(names.begin(), names.end());
  for (const ScriptStep& step : script.steps) {
    if (step.command != "press" || known.count(step.text)) continue;
    failure_ = LineFailure(
        step, "no shown control named " + EchoWord(step.text) + ": the scene has no such control");
    return false;
  }
  return true;
}

std::string HeadlessRunner::LineFailure(const ScriptStep& step, const std::string& msg) const {
  return options_.script + ":" + std::to_string(step.line) + ": " + msg;
}

// Run handles quit and drag itself, as they change its loop's own state. False means failure_ is
// set and the run must end.
bool HeadlessRunner::Apply(const ScriptStep& step, World& world) {
  (void)world;
  auto fail = [&](const std::string& msg) {
    failure_ = LineFailure(step, msg);
    return false;
  };
  const std::string& c = step.command;
  if (c == "down") {
    finger_ = ToScreen(step.numbers[0], step.numbers[1]);
    Input::FingerDown(0, finger_);
  } else if (c == "move") {
    finger_ = ToScreen(step.numbers[0], step.numbers[1]);
    Input::FingerMove(0, finger_);
  } else if (c == "up") {
    // A bare up lifts where the last down, move or up put the finger.
    if (step.numbers.size() == 2) finger_ = ToScreen(step.numbers[0], step.numbers[1]);
    Input::FingerUp(0, finger_);
  } else if (c == "focus") {
    if (services_.focus) services_.focus(step.text == "on");
  } else if (c == "press") {
    if (!services_.locateControl) return fail("press needs the UI, which this build lacks");
    std::optional<Vec2> at = services_.locateControl(step.text);
    if (!at) return fail("no shown control named " + EchoWord(step.text));
    // Down now, up one frame later: the input layer carries the lift to the next frame.
    Input::FingerDown(0, *at);
    Input::FingerUp(0, *at);
  } else if (c == "shot") {
    // Refusing here lets Run call the shot hook without testing it.
    if (!services_.shot) return fail("shot needs the renderer, which this build lacks");
    // Taken once this frame has been rendered.
    shots_.push_back(&step);
  }
  return true;
}

}  // namespace denim
