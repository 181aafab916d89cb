#include <cstdio>
#include <iostream>
#include <memory>

#include "app/AutoPlayer.h"
#include "app/DrawStateCache.h"
#include "app/EngineSession.h"
#include "app/FirstFrameClock.h"
#include "app/FocusPause.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/RunServices.h"
#include "app/Script.h"
#include "app/SessionRecorder.h"
#include "app/Shots.h"
#include "app/StopSignal.h"
#include "app/WindowRunner.h"
#include "content/Scenes.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/HugePages.h"
#include "platform/Log.h"
#include "platform/Page.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/render/Renderer.h"

using namespace denim;

namespace {

// What a start allocates before its first frame is out: a 1080 x 1920 screen's colour and
// depth buffers (16 MB), the driver's own, the textures and their uploads.
constexpr size_t kHugePageHeap = size_t{64} << 20;

// The GL side of a run: a window (or an offscreen surface) and a renderer on it. Without
// GL the run goes on with a renderer that only plans; shots then fail with a clear line.
// The draw states its first frame used are kept for the scene's next start.
struct Graphics {
  explicit Graphics(const std::string& scene) : states(scene) {}
  ~Graphics() {
    if (gpu) states.Keep(*renderer);
  }
  Window window;
  std::unique_ptr<Renderer> renderer;
  DrawStateCache states;
  bool gpu = false;
};

void StartGraphics(Graphics& g, const WindowSettings& settings) {
  std::string error;
  std::unique_ptr<RenderBackend> backend;
  if (g.window.Open(settings, error)) backend = CreateGlesBackend();
  if (!error.empty()) Log::Error(error + "; running without drawing");
  g.gpu = backend != nullptr;
  g.renderer = std::make_unique<Renderer>(std::move(backend));
  if (g.gpu) g.states.WarmUp(*g.renderer);
}

// `pictures`: where the built-in player puts a picture of each stage (empty: none).
int RunHeadless(const Options& o, const Script& script, const std::string& pictures,
                SessionRecorder* recorder) {
  Graphics g(o.scene);
  StartGraphics(g, WindowSettings{o.width, o.height, true, false});
  FrameDump frames;
  if (!o.framesDir.empty() && !frames.Open(o.framesDir)) {
    std::cerr << "denim: " << frames.Error() << "\n";
    return 1;
  }
  EngineSession session;
  RunServices standIns(o.adSpec, o.adsDebug);
  RunnerServices services;
  services.attach = [&](World& world) {
    session.Attach(world, g.renderer.get());
    standIns.Attach(world);
  };
  services.locateControl = [&](const std::string& name) { return session.LocateControl(name); };
  services.controlNames = [&] { return session.ControlNames(); };
  services.shot = [&](const std::string& file) {
    if (recorder) recorder->Shot(file);
    return WriteShot(*g.renderer, file);
  };
  FocusPause focus;
  services.focus = [&](bool focused) {
    if (recorder) recorder->Focus(focused);
    focus.Changed(focused);
  };
  if (recorder) {
    recorder->Begin(o, o.width, o.height, "a headless run");
    services.beforeStep = [recorder](double frameTime) { recorder->Frame(frameTime); };
  }
  if (!o.framesDir.empty() && g.gpu) {
    services.afterFrame = [&](World& world) {
      if (world.frameCount > 0) frames.Write(*g.renderer, world.frameCount);
    };
  }
  FirstFrameClock firstFrame;
  services.present = [&] {
    g.window.Swap();
    firstFrame.Presented(*g.renderer);
  };
  std::optional<AutoPlayer> player;
  if (o.autoplay > 0) {
    AutoPlayer::Hooks hooks;
    hooks.locate = services.locateControl;
    hooks.pressableIn = [&session](const std::string& name) {
      return session.SecondsUntilPressable(name);
    };
    hooks.shot = services.shot;
    hooks.picturesDir = g.gpu ? pictures : std::string();
    hooks.out = &std::cout;
    player.emplace(o.autoplay, o.seed, hooks);
    services.drive = [&](World& world) { return player->BeforeFrame(world); };
    auto frameDump = services.afterFrame;
    services.afterFrame = [&player, frameDump](World& world) {
      if (frameDump) frameDump(world);
      player->AfterFrame();
    };
  }
  HeadlessRunner runner(o, services);
  int status = runner.Run(script);
  if (!runner.Failure().empty()) std::cerr << "denim: " << runner.Failure() << "\n";
  if (status == 0 && player && !player->Failure().empty()) {
    std::cerr << "denim: " << player->Failure() << "\n";
    status = 1;
  }
  if (status == 0 && frames.Failed()) {
    std::cerr << "denim: " << frames.Error() << "\n";
    return 1;
  }
  if (!o.framesDir.empty() && status == 0) Log::Line("frames written to " + o.framesDir);
  return status;
}
// Closes the recording; a recording that lost lines fails the run.
int EndRecording(SessionRecorder* recorder, int status) {
  if (!recorder) return status;
  if (!recorder->Finish()) {
    std::cerr << "denim: the recording " << recorder->Path()
              << " is incomplete: " << recorder->Error() << "\n";
    return status == 0 ? 1 : status;
  }
  std::cerr << "denim: session recorded to " << recorder->Path() << "\n";
  return status;
}

// Removes the fresh private cache folder a run made when the named one was refused, as main
// returns (also after a SIGINT or SIGTERM ended the run): declared first, so it runs after
// every other local of main is gone, the warm-up threads that write the cache among them.
struct FallbackCacheCleanup {
  FallbackCacheCleanup() = default;
  ~FallbackCacheCleanup() {
    if (!keep) Files::RemoveFallbackCache();
  }
  FallbackCacheCleanup(const FallbackCacheCleanup&) = delete;
  FallbackCacheCleanup& operator=(const FallbackCacheCleanup&) = delete;
  bool keep = false;  // the demo's pictures went there
};

// Prints the name of every control of the scene, one a line.
int ListControls(const Options& o) {
  World world;
  EngineSession session;
  session.Attach(world, nullptr);
  RunServices standIns(o.adSpec, o.adsDebug);
  standIns.Attach(world);
  RegisterScenes();
  const int scene = o.scene.empty() ? 0 : World::SceneIndex(o.scene);
  if (scene < 0) {
    std::cerr << "denim: no scene named \"" << o.scene << "\"\n";
    return 2;
  }
  world.LoadSceneNow(scene);
  for (const std::string& name : session.ControlNames()) std::cout << name << "\n";
  return 0;
}
}  // namespace

namespace {
int Main(int argc, char** argv) {
  // Before SDL, Mesa or any thread: the screen's buffers and the textures are made from it,
  // and every thread allocates from it.
  PreferHugePages(kHugePageHeap);
  FallbackCacheCleanup fallbackCache;
  ShareOneHeap();
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    if (!error.empty()) std::cerr << "denim: " << error << "\n";
    std::cerr << UsageText();
    return error.empty() ? 0 : 2;
  }
  Options& o = *options;
  bool demo = false;
  std::string noDisplay;
  if (!o.headless && !Window::DisplayAvailable(&noDisplay)) {
    std::cerr << "denim: " << noDisplay << "; running headless\n";
    o.headless = true;
    demo = o.script.empty() && !o.listControls;
  }
  Script script;
  if (!o.script.empty()) {
    ScriptError se;
    std::optional<Script> loaded = LoadScript(o.script, se, o.maxTime);
    if (!loaded) {
      std::cerr << "denim: " << se.ToString(o.script) << "\n";
      return 3;
    }
    script = std::move(*loaded);
  }
  if (!o.headless) {
    o.width = o.windowWidth;
    o.height = o.windowHeight;
  }
  ResolveSeed(o);
  // Before the trace is opened, so a stop request always finds a run that can end cleanly.
  if (!o.listControls) InstallStopSignals();
  if (!PrepareRun(o, error)) {
    std::cerr << "denim: " << error << "\n";
    return 1;
  }
  std::string pictures;
  // Before anything is played: a session that cannot be kept is not started.
  SessionRecorder recorder;
  SessionRecorder* recording = nullptr;
  if (!o.record.empty() && !o.listControls) {
    if (!recorder.Open(o.record, o.script, error)) {
      std::cerr << "denim: " << error << "\n";
      return FinishRun(1);
    }
    recording = &recorder;
  }
  if (!o.adsProblem.empty()) Log::Warning(o.adsProblem + "; playing with the default ad network");
  if (demo) {
    // With no display and nothing to play: the built-in player, a picture of each stage.
    if (o.autoplay == 0) o.autoplay = 1;
    pictures = Files::CacheDir() + "/demo";
    Files::MakeDirs(pictures);
    fallbackCache.keep = Files::CacheIsFallback();
    std::cerr << "denim: playing by itself; pictures go to " << pictures
              << (fallbackCache.keep ? " (a folder of this run, kept after it)" : "") << "\n";
  }
  if (o.listControls) {
    Audio::Init(AudioMode::None);
    return FinishRun(ListControls(o));
  }
  // Headless runs stay silent (the trace still has every sound); a window plays through the
  // default device, or silently where there is none.
  Audio::Init(o.headless ? AudioMode::None : AudioMode::Default);
  // Art and sound are made while the window opens; held until the run ends.
  const std::shared_ptr<GameWarmUp> warmUp = BeginSceneWarmUp(o.scene);
  int status = 0;
  if (o.headless) {
    status = RunHeadless(o, script, pictures, recording);
  } else {
    Graphics g(o.scene);
    WindowSettings settings{o.width, o.height, false, true};
    settings.fullscreen = o.fullscreen;
    StartGraphics(g, settings);
    if (g.gpu && recording) {
      recording->Begin(o, g.window.DrawableWidth(), g.window.DrawableHeight(), "a window");
    }
    status = g.gpu ? RunWindowed(o, g.window, *g.renderer, recording) : 1;
  }
  return FinishRun(EndRecording(recording, status));
}
}  // namespace

int main(int argc, char** argv) {
  // After Main: every local of it is gone.
  return EndOfMain(Main(argc, argv));
}
