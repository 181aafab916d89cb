#include "app/WindowRunner.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "app/AutoPlayer.h"
#include "app/EngineSession.h"
#include "app/FirstFrameClock.h"
#include "app/FocusPause.h"
#include "app/RunServices.h"
#include "app/SessionRecorder.h"
#include "app/StopSignal.h"

#include "content/Scenes.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/Renderer.h"

namespace denim {

namespace {
constexpr double kMaxFrame = 1.0 / 3.0;  // a longer frame (a stall, a drag) counts as this
constexpr int kDefaultFps = 60;
}  // namespace

int RunWindowed(const Options& options, Window& window, Renderer& renderer,
                SessionRecorder* recorder) {
  World world;
  EngineSession session;
  session.Attach(world, &renderer);
  RunServices standIns(options.adSpec, options.adsDebug);
  standIns.Attach(world);
  RegisterScenes();
  const int scene = options.scene.empty() ? 0 : World::SceneIndex(options.scene);
  if (scene < 0) {
    Log::Error("no scene named \"" + options.scene + "\"");
    return 2;
  }
  world.LoadSceneNow(scene);
  FocusPause focus;
  window.OnFocusChange([&](bool focused) {
    if (recorder) recorder->Focus(focused);
    focus.Changed(focused);
  });
  // --autoplay: the built-in player's finger joins the mouse's.
  std::optional<AutoPlayer> player;
  if (options.autoplay > 0) {
    AutoPlayer::Hooks hooks;
    hooks.locate = [&session](const std::string& name) { return session.LocateControl(name); };
    hooks.pressableIn = [&session](const std::string& name) {
      return session.SecondsUntilPressable(name);
    };
    hooks.out = &std::cout;
    player.emplace(options.autoplay, options.seed, hooks);
  }
  FirstFrameClock firstFrame;
  double last = Window::Now();
  // Real time at which a recorded session's game clock read 0.
  double origin = last;
  while (window.PollEvents()) {
    if (const int signal = StopSignal()) {
      Log::Line("stopped by " + StopSignalName(signal));
      return 128 + signal;
    }
    const double now = Window::Now();
    const double dt = recorder ? options.dt : std::clamp(now - last, 1e-4, kMaxFrame);
    last = now;
    if (player && !player->BeforeFrame(world)) {
      if (!player->Failure().empty()) Log::Error(player->Failure());
      return player->Failure().empty() ? 0 : 1;
    }
    if (recorder) recorder->Frame(world.time + dt);
    world.Step(dt);
    window.Swap();
    firstFrame.Presented(renderer);
    if (recorder) {
      const double ahead = origin + world.time - Window::Now();
      if (ahead > 0.001) Window::Sleep(ahead);
      // Behind by more than a long frame: the lost time is not made up.
      if (ahead < -kMaxFrame) origin -= ahead;
      continue;
    }
    const int fps = world.targetFrameRate > 0 ? world.targetFrameRate : kDefaultFps;
    // The swap usually waits for the display; this covers drivers that do not.
    const double spare = 1.0 / fps - (Window::Now() - now);
    if (spare > 0.002) Window::Sleep(spare - 0.001);
  }
  return 0;
}

}  // namespace denim
