#include <cstdio>
#include <iostream>
#include <memory>

#include "app/EngineSession.h"
#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/RunServices.h"
#include "app/Script.h"
#include "app/Shots.h"
#include "app/StopSignal.h"
#include "app/WindowRunner.h"
#include "content/Scenes.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/audio/Audio.h"
#include "platform/render/Renderer.h"

using namespace denim;

namespace {
// Options whose piece of the game has not landed yet: accepted, and said so once.
void NoteLaterOptions(const Options& o) {
  if (o.autoplay > 0) Log::Line("note: --autoplay is accepted; the built-in player comes later");
}

// The GL side of a run: a window (or an offscreen surface) and a renderer on it. Without
// GL the run goes on with a renderer that only plans; shots then fail with a clear line.
struct Graphics {
  Window window;
  std::unique_ptr<Renderer> renderer;
  bool gpu = false;
};

void StartGraphics(Graphics& g, const WindowSettings& settings) {
  std::string error;
  std::unique_ptr<RenderBackend> backend;
  if (g.window.Open(settings, error)) backend = CreateGlesBackend();
  if (!error.empty()) Log::Error(error + "; running without drawing");
  g.gpu = backend != nullptr;
  g.renderer = std::make_unique<Renderer>(std::move(backend));
}

int RunHeadless(const Options& o, const Script& script) {
  Graphics g;
  StartGraphics(g, WindowSettings{o.width, o.height, true, false});
  FrameDump frames;
  if (!o.framesDir.empty() && !frames.Open(o.framesDir)) {
    std::cerr << "denim: " << frames.Error() << "\n";
    return 1;
  }
  EngineSession session;
  RunServices standIns(o.adSpec);
  RunnerServices services;
  services.attach = [&](World& world) {
    session.Attach(world, g.renderer.get());
    standIns.Attach(world);
  };
  services.locateControl = [&](const std::string& name) { return session.LocateControl(name); };
  services.controlNames = [&] { return session.ControlNames(); };
  services.shot = [&](const std::string& file) { return WriteShot(*g.renderer, file); };
  if (!o.framesDir.empty() && g.gpu) {
    services.afterFrame = [&](World& world) {
      if (world.frameCount > 0) frames.Write(*g.renderer, world.frameCount);
    };
  }
  services.present = [&] { g.window.Swap(); };
  HeadlessRunner runner(o, services);
  const int status = runner.Run(script);
  if (!runner.Failure().empty()) std::cerr << "denim: " << runner.Failure() << "\n";
  if (status == 0 && frames.Failed()) {
    std::cerr << "denim: " << frames.Error() << "\n";
    return 1;
  }
  if (!o.framesDir.empty() && status == 0) Log::Line("frames written to " + o.framesDir);
  return status;
}
// With no display and no script: one level played by itself, with a picture of each stage.
Script DemoScript(const std::string& folder) {
  Files::MakeDirs(folder);
  const std::string text = "0.7 shot " + folder +
                           "/1-start.png\n"
                           "0.8 press StartButton\n"
                           "+1 press JeansColor4\n"
                           "+0.8 shot " +
                           folder +
                           "/2-jeans-colour.png\n"
                           "+0.2 press NextButton\n"
                           "+1 shot " +
                           folder +
                           "/3-stickers.png\n"
                           "+0.2 press NextButton\n"
                           "+1 press NextButton\n"
                           "+2 shot " +
                           folder +
                           "/4-catwalk.png\n"
                           "+1.5 shot " +
                           folder +
                           "/5-end.png\n"
                           "+0.5 quit\n";
  ScriptError error;
  std::optional<Script> script = ParseScript(text, error);
  if (script) return *script;
  // A folder whose name the script cannot carry (a space): play without pictures.
  Log::Warning("no demo pictures: " + error.message);
  return Script{};
}

// Prints the name of every control of the scene, one a line.
int ListControls(const Options& o) {
  World world;
  EngineSession session;
  session.Attach(world, nullptr);
  RunServices standIns(o.adSpec);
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

int main(int argc, char** argv) {
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    if (!error.empty()) std::cerr << "denim: " << error << "\n";
    std::cerr << UsageText();
    return error.empty() ? 0 : 2;
  }
  Options& o = *options;
  bool demo = false;
  if (!o.headless && !Window::DisplayAvailable()) {
    std::cerr << "denim: no display here; running headless\n";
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
  if (!o.headless && !o.sizeGiven) {
    o.width = 540;
    o.height = 960;
  }
  // Before the trace is opened, so a stop request always finds a run that can end cleanly.
  if (!o.listControls) InstallStopSignals();
  if (!PrepareRun(o, error)) {
    std::cerr << "denim: " << error << "\n";
    return 1;
  }
  NoteLaterOptions(o);
  if (demo) {
    script = DemoScript(Files::CacheDir() + "/demo");
    std::cerr << "denim: playing one level by itself; pictures go to " << Files::CacheDir()
              << "/demo\n";
  }
  if (o.listControls) {
    Audio::Init(AudioMode::None);
    return FinishRun(ListControls(o));
  }
  // Headless runs stay silent (the trace still has every sound); a window plays through the
  // default device, or silently where there is none.
  Audio::Init(o.headless ? AudioMode::None : AudioMode::Default);
  int status = 0;
  if (o.headless) {
    status = RunHeadless(o, script);
  } else {
    Graphics g;
    StartGraphics(g, WindowSettings{o.width, o.height, false, true});
    status = g.gpu ? RunWindowed(o, g.window, *g.renderer) : 1;
  }
  return FinishRun(status);
}
