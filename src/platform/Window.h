// The desktop window (or the offscreen surface of a headless run) with its GL ES 3.0
// context, and the event pump that feeds Input. The SDL backend is sdl_window.cpp.
#pragma once

#include <memory>
#include <string>

namespace denim {

struct WindowSettings {
  int width = 540;
  int height = 960;
  bool headless = false;  // SDL's offscreen video driver: a real context, no display
  bool resizable = true;
  std::string title = "Denim Atelier";
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a desktop window can be opened here (a display server is reachable).
  static bool DisplayAvailable();

  // Opens the window and makes its context current; false with `error` set.
  bool Open(const WindowSettings& settings, std::string& error);
  bool IsOpen() const;
  // Feeds this frame's mouse (finger 0) and touch events to Input, follows resizes (and
  // Camera's screen size). False once the window was closed.
  bool PollEvents();
  // Presents the frame: a window swaps (and waits for the display); the offscreen surface of a
  // headless run waits for the frame before, so at most two frames are in flight.
  void Swap();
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
