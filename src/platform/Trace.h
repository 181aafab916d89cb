// The trace: one JSON object a line, {"f":FRAME,"t":GAME_TIME,"ev":KIND,...}, in the order
// things happened. It records what a player would see, hear or keep. With no sink open the
// events go nowhere; tests capture them in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace denim {

using Json = nlohmann::ordered_json;

class Trace {
 public:
  // Writes to a fresh file at `path` through Files' safe writer (a symlink there is replaced,
  // never followed; /dev/null, /dev/stdout and the like are written as they are). False, with
  // `error` saying why, if it cannot be opened. A write that fails later is logged once.
  static bool Open(const std::string& path, std::string* error = nullptr);
  // Keeps the lines in memory, readable through Lines().
  static void CaptureToMemory();
  // Ends the trace; false when a line of it could not be written (the run then fails).
  static bool Close();
  static bool IsOn();

  // Appends one event; `fields` is an object whose members follow "f", "t" and "ev".
  static void Emit(const char* ev, const Json& fields = Json::object());

  static const std::vector<std::string>& Lines();
  static std::vector<Json> Events(const std::string& ev = "");

  // Set by the frame loop each frame.
  static void SetClock(int64_t frame, double gameTime);
};

}  // namespace denim
