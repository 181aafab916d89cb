// Writes a session's input as a script of the headless runner's own format, so that a session
// played in the window (or a headless run) becomes a replayable test: finger 0's down, move and
// up in screen pixels (top-left origin), focus changes and shots, each stamped with the game
// time of the frame that took it, and quit after the last frame. Times are floored to the
// microsecond, so the runner feeds each step before the very frame that had it.
#pragma once

#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace denim {

class SessionRecorder {
 public:
  SessionRecorder() = default;
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  // Opens a fresh file through the safe writer; false with `error` set (nothing is played),
  // also when `path` is the file `script` (the run's --script, or empty) names.
  bool Open(const std::string& path, const std::string& script, std::string& error);
  // Writes the header (how to replay the session) and starts listening to the input. `where`
  // says what was recorded ("a window", "a headless run"). The header is comment lines only,
  // whatever the store's keys or the options hold.
  void Begin(const Options& options, int screenWidth, int screenHeight, const std::string& where);
  void Focus(bool focused);
  // A shot of the frame just ended.
  void Shot(const std::string& file);
  // The input held since the last frame goes to the file, stamped with this frame's time.
  void Frame(double frameTime);
  // Writes quit at the last frame's time and closes; false when a line could not be written.
  bool Finish();
  const std::string& Error() const { return file_.Error(); }
  const std::string& Path() const { return file_.Path(); }

  // A game time as the script writes it: floored to the microsecond, without trailing zeros.
  static std::string TimeText(double seconds);
  // The number the script writes for a coordinate, read back exactly as this float.
  static std::string NumberText(float value);

 private:
  struct Held {
    std::string command;  // down, move, up, focus, shot
    Vec2 at{0, 0};        // screen pixels, bottom-left origin
    std::string text;
  };
  void OnFinger(FingerAction action, int finger, Vec2 position);
  void Write(const std::string& line);
  std::string Point(Vec2 at) const;

  FileStream file_;
  bool listening_ = false;
  float screenHeight_ = 0;
  double lastFrame_ = 0;
  std::vector<Held> held_;
  Vec2 lastFed_{-1, -1};
  bool fingerDown_ = false;
  bool saidOtherFingers_ = false;
};

}  // namespace denim
