// Command-line options of `denim`.
#pragma once

#include <optional>
#include <string>

#include "platform/services/AdSpec.h"

namespace denim {

struct Options {
  bool headless = false;
  bool listControls = false;
  std::string script;
  std::string trace;
  uint64_t seed = 1;
  bool seedGiven = false;
  double dt = 1.0 / 60.0;
  int width = 1080;
  int height = 1920;
  bool sizeGiven = false;
  std::string dataDir;
  std::string cacheDir;
  std::string picturesDir;
  std::string framesDir;
  std::string ads;
  AdSpec adSpec;  // parsed from --ads (the default network when not given)
  int autoplay = 0;
  std::string scene;  // empty: the game
};

// Parses argv; on a bad option returns nullopt and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();

}  // namespace denim
