// The desktop window (or the offscreen surface of a headless run) with its GL ES 3.0
// context, and the event pump that feeds Input. The SDL backend is sdl_window.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace denim {

// The part of a window's drawable (pixels, origin at the top-left) where the game shows.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest area of whole pixels with the portrait 9:16 aspect that fits `width` x `height`,
// centred (odd spare pixels go to the right and bottom bars).
ScreenArea PortraitArea(int width, int height);
// The screen pixel (top-left origin, whole pixels) under a drawable pixel, for a screen of
// `screenWidth` x `screenHeight` shown in `area`. Outside the area: nullopt, unless `clamp`,
// which gives the nearest pixel of the screen's edge.
std::optional<Vec2> AreaToScreen(const ScreenArea& area, int screenWidth, int screenHeight, float x,
                                 float y, bool clamp);

// A backend's touch ids (large and unordered) as small finger numbers after the mouse's
// finger 0; a lifted finger's number is given to the next touch.
class TouchFingers {
 public:
  // The finger of `id`; a new one when `create`, else -1 for an id that is not down.
  int FingerFor(int64_t id, bool create);
  void Release(int finger);

 private:
  static constexpr int kBase = 1;
  static constexpr int64_t kFree = -1;
  std::vector<int64_t> ids_;
};

struct WindowSettings {
  int width = 540;
  int height = 960;
  bool headless = false;  // SDL's offscreen video driver: a real context, no display
  bool resizable = true;
  bool fullscreen = false;  // the whole of the desktop's screen
  std::string title = "Denim Atelier";
  // How a window smooths the scene's 3D edges: `smoothEdges`, a filter pass over the scene
  // before the UI (the default); or `samples` of multisampling (2 and up, capped by the
  // driver's), which costs a software rasteriser some twice what the filter does
  // (bench_WindowFrameBench). A headless surface has neither: its photo and shots stay as
  // they were (and 4 samples of 1080 x 1920 would cost some 40 MB).
  bool smoothEdges = true;
  int samples = 0;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a desktop window can be opened here (a display server is reachable); when not,
  // `why` says so in a few words.
  static bool DisplayAvailable(std::string* why = nullptr);

  // Opens the window and makes its context current; false with `error` set.
  bool Open(const WindowSettings& settings, std::string& error);
  bool IsOpen() const;
  // Feeds this frame's mouse (finger 0) and touch events to Input in the game's screen pixels,
  // follows resizes, reports focus changes. A press outside the game's area (on a bar) is not
  // fed; a finger that went down inside and moves out stays on the area's edge. False once the
  // window was closed.
  bool PollEvents();
  // Called from PollEvents when the window loses (false) or regains (true) the input focus.
  void OnFocusChange(std::function<void(bool focused)> listener);
  // Presents the frame: a window swaps (and waits for the display); the offscreen surface of a
  // headless run waits for the frame before, so at most two frames are in flight.
  void Swap();
  // The game's screen in pixels. A window shows the game in the largest portrait (9:16) area
  // that fits it, centred with bars; the screen keeps the size that area had as it opened for
  // the session, so a recorded session replays at one --size, while the picture is drawn at
  // the area's size of the moment (a resize redraws it sharp, not scaled). A headless surface
  // is the screen itself.
  int DrawableWidth() const;
  int DrawableHeight() const;

  // Seconds on a monotonic clock.
  static double Now();
  static void Sleep(double seconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace denim
