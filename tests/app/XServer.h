// An X server of the test's own (Xvfb on a display number it picks itself) and what a window
// manager or a screen grab does with a window on it: ask it to close, move the focus away and
// back, read its pixels. Xlib stays inside XServer.cpp.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace denim::test {

struct Grab {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
  const uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
  }
};

class XServer {
 public:
  // Why a window test cannot run here (no Xvfb or xdotool, a build without Xlib); empty when
  // it can.
  static std::string Missing();

  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& Error() const { return error_; }
  // ":N", for DISPLAY.
  const std::string& Name() const { return name_; }

  // The close button: WM_DELETE_WINDOW, as a window manager sends it.
  bool Close(unsigned long window);
  // A small window of the test's own takes the input focus.
  bool FocusElsewhere();
  bool Focus(unsigned long window);
  std::optional<Grab> GrabWindow(unsigned long window);

 private:
  pid_t pid_ = -1;
  void* display_ = nullptr;
  unsigned long other_ = 0;
  std::string name_;
  std::string error_;
};

}  // namespace denim::test
