// Plays a script against the registered scene without a window, a fixed dt per frame, as
// fast as the machine goes, and writes the trace. Exit status: 0 done, 2 bad options,
// 3 bad script (or a step that cannot be carried out), 1 other failures, 128 + the signal
// when SIGINT or SIGTERM stopped it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Script.h"
#include "platform/Math.h"

namespace denim {

class World;

// What the runner needs from the pieces above the core; missing ones refuse their commands.
struct RunnerServices {
  // Screen pixel (bottom-left origin) of a shown control's centre; nullopt when it is missing
  // or hidden.
  std::function<std::optional<Vec2>(const std::string& name)> locateControl;
  // Every control of the scene, shown or not: the script's presses are checked against them
  // before the first frame.
  std::function<std::vector<std::string>()> controlNames;
  // Called with the new World before the first scene is built (the renderer attaches here).
  std::function<void(World&)> attach;
  // Writes a PNG of the frame just ended; false on failure. The runner calls it after the
  // frame in which the step falls due.
  std::function<bool(const std::string& file)> shot;
  // Called once after the first scene is built, and every frame after the step.
  std::function<void(World&)> afterFrame;
  // Presents the frame (the last thing of every frame); it keeps the frames in flight bounded.
  std::function<void()> present;
  // A player instead of a script (--autoplay): called before every frame to feed its input;
  // the run ends once it returns false (or at the --max-time ceiling).
  std::function<bool(World&)> drive;
  // Called right before each frame with its game time, once its input is fed (a recorder
  // stamps the input with it).
  std::function<void(double frameTime)> beforeStep;
  // A focus step: the window lost (false) or regained (true) the focus.
  std::function<void(bool focused)> focus;
};

class HeadlessRunner {
 public:
  HeadlessRunner(Options options, RunnerServices services);
  // Runs the whole script; returns the exit status.
  int Run(const Script& script);
  // Why the run failed; empty when it succeeded or a signal stopped it.
  const std::string& Failure() const { return failure_; }

 private:
  bool CheckControls(const Script& script);
  bool Apply(const ScriptStep& step, World& world);
  std::string LineFailure(const ScriptStep& step, const std::string& message) const;
  Vec2 ToScreen(float x, float y) const;

  Options options_;
  RunnerServices services_;
  std::string failure_;
  Vec2 finger_{0, 0};                     // where finger 0 was last put
  std::vector<const ScriptStep*> shots_;  // due this frame, taken after it
};

// Sets up folders, store, trace and random source from the options. Returns false and sets
// `error` when a folder or the trace cannot be made.
bool PrepareRun(const Options& options, std::string& error);
// Ends a run, however it ended: saves the store if a change is unsaved and closes the trace.
// Returns `status`.
int FinishRun(int status);

}  // namespace denim
