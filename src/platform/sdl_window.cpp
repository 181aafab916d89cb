// The SDL backend of Window: every SDL call of the engine's window lives here.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Window.h"

namespace denim {

namespace {
// SDL touch fingers get ids after the mouse's finger 0.
constexpr int kTouchFingerBase = 1;
// How long a headless present waits for the frame before; a driver that takes longer is hung
// or gone, and the run goes on rather than stall.
constexpr uint64_t kFrameWaitNs = 5'000'000'000;
}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool headless = false;
  bool mouseDown = false;
  int width = 0;
  int height = 0;
  // The headless frame still in flight: an offscreen surface is never swapped, so nothing else
  // stops the driver from queueing frames (and their memory) without bound.
  GLsync pending = nullptr;
  // SDL's touch ids are 64-bit and unordered; they map to small finger numbers.
  std::vector<SDL_FingerID> fingers;

  int FingerFor(SDL_FingerID id, bool create) {
    for (size_t i = 0; i < fingers.size(); ++i) {
      if (fingers[i] == id) return static_cast<int>(i) + kTouchFingerBase;
    }
    if (!create) return -1;
    for (size_t i = 0; i < fingers.size(); ++i) {
      if (fingers[i] == -1) {
        fingers[i] = id;
        return static_cast<int>(i) + kTouchFingerBase;
      }
    }
    fingers.push_back(id);
    return static_cast<int>(fingers.size()) - 1 + kTouchFingerBase;
  }

  // Window points to pixels with the origin at the bottom-left.
  Vec2 FromWindowPoint(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(width) / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? static_cast<float>(height) / static_cast<float>(wh) : 1;
    return {static_cast<float>(x) * sx, static_cast<float>(height) - static_cast<float>(y) * sy};
  }
  Vec2 FromTouch(float nx, float ny) const {
    return {nx * static_cast<float>(width), (1 - ny) * static_cast<float>(height)};
  }

  // Lets at most one frame run behind the one just submitted.
  void FenceFrame() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    WaitPending();
    pending = fence;
  }
  void WaitPending() {
    if (!pending) return;
    glClientWaitSync(pending, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
    glDeleteSync(pending);
    pending = nullptr;
  }

  void FollowDrawable() {
    SDL_GL_GetDrawableSize(window, &width, &height);
    Camera::SetScreenSize(width, height);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
  if (impl_->pending) impl_->WaitPending();
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  // The window and SDL's video stay up to the end of the process: destroying the last GL
  // window unloads the GL driver, and the leak checker then meets frames of a library that
  // is gone, which it can neither name nor suppress. The process ends right after anyway.
  if (impl_->window) SDL_HideWindow(impl_->window);
}

bool Window::DisplayAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

bool Window::Open(const WindowSettings& s, std::string& error) {
  Impl& m = *impl_;
  m.headless = s.headless;
  if (s.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // SIGINT and SIGTERM belong to the run, which ends at the next frame; SDL would turn them
  // into a quit event that a headless run never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable && !s.headless) flags |= SDL_WINDOW_RESIZABLE;
  if (s.headless) flags |= SDL_WINDOW_HIDDEN;
  m.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              s.width, s.height, flags);
  if (!m.window) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  m.context = SDL_GL_CreateContext(m.window);
  if (!m.context) {
    error = std::string("cannot make a GL ES 3.0 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(m.window, m.context);
  // The headless run goes as fast as it can; the window waits for the display.
  SDL_GL_SetSwapInterval(s.headless ? 0 : 1);
  m.FollowDrawable();
  return true;
}

bool Window::IsOpen() const {
  return impl_->window && impl_->context;
}

bool Window::PollEvents() {
  Impl& m = *impl_;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m.FollowDrawable();
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthetic mouse events; those are taken as touches only.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        m.mouseDown = true;
        Input::FingerDown(0, m.FromWindowPoint(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (!m.mouseDown || e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::FingerMove(0, m.FromWindowPoint(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        if (!m.mouseDown) break;
        m.mouseDown = false;
        Input::FingerUp(0, m.FromWindowPoint(e.button.x, e.button.y));
        break;
      case SDL_FINGERDOWN:
        Input::FingerDown(m.FingerFor(e.tfinger.fingerId, true),
                          m.FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION: {
        const int f = m.FingerFor(e.tfinger.fingerId, false);
        if (f >= 0) Input::FingerMove(f, m.FromTouch(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        const int f = m.FingerFor(e.tfinger.fingerId, false);
        if (f < 0) break;
        Input::FingerUp(f, m.FromTouch(e.tfinger.x, e.tfinger.y));
        m.fingers[static_cast<size_t>(f - kTouchFingerBase)] = -1;
        break;
      }
      default:
        break;
    }
  }
  return open;
}

void Window::Swap() {
  if (!IsOpen()) return;
  // Offscreen surfaces keep their pixels and are not swapped; their frames are fenced instead.
  if (impl_->headless) {
    impl_->FenceFrame();
    return;
  }
  SDL_GL_SwapWindow(impl_->window);
}

int Window::DrawableWidth() const {
  return impl_->width;
}
int Window::DrawableHeight() const {
  return impl_->height;
}

double Window::Now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void Window::Sleep(double seconds) {
  if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000));
}

}  // namespace denim
