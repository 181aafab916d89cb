#include <cstdio>
#include <iostream>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/Script.h"
#include "platform/Log.h"
#include "platform/Trace.h"

using namespace denim;

namespace {
// Options whose piece of the game has not landed yet: accepted, and said so once.
void NoteLaterOptions(const Options& o) {
  if (!o.framesDir.empty())
    Log::Line("note: --frames is accepted; frame dumps come with the renderer");
  if (!o.ads.empty()) Log::Line("note: --ads is accepted; the ad network comes later");
  if (o.autoplay > 0) Log::Line("note: --autoplay is accepted; the built-in player comes later");
  if (o.sizeGiven)
    Log::Line("note: --size is accepted; it sizes the screen, drawing comes with the renderer");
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
  if (!o.headless) {
    std::cerr << "denim: the window comes with the renderer; running the headless demo\n";
    o.headless = true;
  }
  Script script;
  if (!o.script.empty()) {
    ScriptError se;
    std::optional<Script> loaded = LoadScript(o.script, se);
    if (!loaded) {
      std::cerr << "denim: " << se.ToString(o.script) << "\n";
      return 3;
    }
    script = std::move(*loaded);
  }
  if (!PrepareRun(o, error)) {
    std::cerr << "denim: " << error << "\n";
    return 1;
  }
  NoteLaterOptions(o);
  HeadlessRunner runner(o, RunnerServices{});
  const int status = runner.Run(script);
  if (status != 0) std::cerr << "denim: " << runner.Failure() << "\n";
  Trace::Close();
  return status;
}
