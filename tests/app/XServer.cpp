/*
 * Runs a private Xvfb as a child process, reads the display number it chose through a pipe, and
 * keeps one Xlib connection that the window operations share. A failed step in the constructor
 * leaves display_ null and a text in error_, so ok() has to hold before a window operation is
 * called. Without DENIM_HAVE_XLIB a second set of definitions keeps callers linking, and its
 * operations report failure.
 */
#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef DENIM_HAVE_XLIB
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace denim::test {

namespace {
bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    // For "/usr/bin:/bin" the first colon is at 8, so the next entry starts at 9; there find gives
    // npos and substr takes the rest.
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
    if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Asks with SIGTERM, polls for up to 3 s (300 times 10 ms), then kills and waits, so the child is
// reaped either way. The guard matters because kill treats 0 and -1 as groups of processes, and
// pid_ is -1 when no child was forked.
void EndChild(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 300; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}
}  // namespace

std::string XServer::Missing() {
#ifndef DENIM_HAVE_XLIB
  return "this build has no Xlib (libx11-dev) for the window test";
#else
  if (!OnPath("Xvfb")) return "Xvfb is not installed (scripts/bootstrap installs xvfb)";
  if (!OnPath("xdotool")) return "xdotool is not installed (scripts/bootstrap installs it)";
  return "";
#endif
}

#ifdef DENIM_HAVE_XLIB

namespace {
::Display* X(void* d) {
  return static_cast<::Display*>(d);
}
}  // namespace

XServer::XServer() {
  int fds[2];
  if (::pipe(fds) != 0) {
    error_ = "no pipe";
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(fds[0]);
    // The write end stays open across exec under the same number, so the server can be told it as
    // text.
    const std::string fd = std::to_string(fds[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    // -displayfd: the server takes the first free display and says which.
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x1200x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 30 s limit applies to each byte. If the child dies, its end of the pipe closes, read
  // returns 0 and number stays empty; "99\n" gives the name ":99".
  while (::poll(&p, 1, 30000) > 0) {
    char c = 0;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not start";
    return;
  }
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) error_ = "cannot open the display " + name_;
}

XServer::~XServer() {
  // XCloseDisplay still talks to the server, so it has to come before the child is ended.
  if (display_) XCloseDisplay(X(display_));
  EndChild(pid_);
}

bool XServer::Close(unsigned long window) {
  ::Display* d = X(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers to the client that created the window. The result
  // says only that the event was sent, not that the window closed.
  const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
  XSync(d, False);
  return sent;
}

bool XServer::FocusElsewhere() {
  ::Display* d = X(display_);
  if (!other_) {
    other_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 20, 20, 0, 0, 0);
    XMapWindow(d, other_);
    XSync(d, False);
    // A window takes the focus only once it is viewable.
    for (int i = 0; i < 200; ++i) {
      XWindowAttributes a{};
      // Waits at most 2 s (200 times 10 ms), then tries the focus anyway.
      if (XGetWindowAttributes(d, other_, &a) && a.map_state == IsViewable) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return Focus(other_);
}

bool XServer::Focus(unsigned long window) {
  ::Display* d = X(display_);
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XSync(d, False);
  return true;
}

std::optional<Grab> XServer::GrabWindow(unsigned long window) {
  ::Display* d = X(display_);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, window, &a)) return std::nullopt;
  XImage* image = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Grab g;
  g.width = a.width;
  g.height = a.height;
  g.rgb.reserve(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // The shifts rely on red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: pixel
      // 0x123456 gives 0x12, 0x34, 0x56.
      g.rgb.push_back(static_cast<uint8_t>((p & image->red_mask) >> 16));
      g.rgb.push_back(static_cast<uint8_t>((p & image->green_mask) >> 8));
      g.rgb.push_back(static_cast<uint8_t>(p & image->blue_mask));
    }
  }
  XDestroyImage(image);
  return g;
}

#else

// No child is started here: display_ stays null, so ok() is false and Error() gives the reason.
XServer::XServer() : error_(Missing()) {}
XServer::~XServer() = default;
bool XServer::Close(unsigned long) {
  return false;
}
bool XServer::FocusElsewhere() {
  return false;
}
bool XServer::Focus(unsigned long) {
  return false;
}
std::optional<Grab> XServer::GrabWindow(unsigned long) {
  return std::nullopt;
}

#endif

}  // namespace denim::test
