// Command-line options of `denim`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/services/AdNetworkProfile.h"

namespace denim {

// The ceiling of a headless run's game time unless --max-time says otherwise: an hour.
constexpr double kDefaultMaxTime = 3600;
// The shortest --dt: below it a second of game time takes over 10,000 frames.
constexpr double kMinDt = 1e-4;

struct Options {
  bool headless = false;
  bool listControls = false;
  std::string script;
  std::string trace;
  uint64_t seed = 1;
  bool seedGiven = false;
  double dt = 1.0 / 60.0;
  double maxTime = kDefaultMaxTime;  // seconds of game time; a script may not go past it
  int width = 1080;
  int height = 1920;
  bool sizeGiven = false;
  std::string dataDir;
  std::string cacheDir;
  std::string fillCache;  // --fill-cache: the cache folder to fill for the page, then exit
  std::string picturesDir;
  std::string framesDir;
  std::string ads;
  AdNetworkProfile adSpec;  // parsed from --ads (the default network when not given or malformed)
  std::string adsProblem;   // why a malformed --ads was set aside, said once as the run starts
  bool adsDebug = false;    // the game scene shows the mediation debugger's button
  int autoplay = 0;
  std::string scene;      // empty: the game
  std::string record;     // the file the session's input is recorded to, as a script
  int windowWidth = 540;  // the window's size in points (--window, or --size in a window)
  int windowHeight = 960;
  bool windowGiven = false;
  bool fullscreen = false;
};

// A seed from the clock, for a launch without --seed: every launch in a window meets a new
// customer. Below 2^53, so any JSON reader of the trace reads it exactly, and a valid --seed.
uint64_t SeedFromClock();
// The seed a run uses: --seed when given; else 1 for a headless run (scripts, tests and demos
// repeat by default), the clock for a window.
void ResolveSeed(Options& o);

// Parses argv; on a bad option returns nullopt and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();

}  // namespace denim
