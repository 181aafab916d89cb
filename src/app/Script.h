// The headless runner's script: one step a line, "TIME COMMAND ARGS", '#' starts a comment.
// TIME is seconds of game time since the run began, or "+S" for S after the previous step.
// Coordinates are screen pixels with the origin at the top-left, as in a screenshot.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace denim {

struct ScriptStep {
  int line = 0;  // 1-based line in the file
  double time = 0;
  std::string command;  // press, down, move, up (with or without X Y), drag, shot, quit, focus
  std::vector<float> numbers;
  std::string text;  // the control name of press, the file of shot, on or off of focus
};

struct Script {
  std::vector<ScriptStep> steps;
};

struct ScriptError {
  int line = 0;  // 0: not about one line (a missing file)
  std::string message;
  std::string ToString(const std::string& file) const;
};

// Parses a whole script; nothing runs unless all of it is valid. A time past `maxTime` (or one
// that overflows) is an error, as is a drag that would end past it.
std::optional<Script> ParseScript(const std::string& text, ScriptError& error,
                                  double maxTime = kDefaultMaxTime);
// Reads and parses a script file (a folder, or a file over 16 MB, is refused).
std::optional<Script> LoadScript(const std::string& path, ScriptError& error,
                                 double maxTime = kDefaultMaxTime);

// A word of a script as an error line shows it: quoted, control bytes as '?', cut to a few
// dozen bytes so that a runaway name cannot flood the terminal.
std::string EchoWord(const std::string& word);

}  // namespace denim
