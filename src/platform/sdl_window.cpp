// The SDL backend of Window: every SDL call of the engine's window lives here.
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/render/RenderBackend.h"

namespace denim {

namespace {
// How long a headless present waits for the frame before; a driver that takes longer is hung
// or gone, and the run goes on rather than stall.
constexpr uint64_t kFrameWaitNs = 5'000'000'000;

// Until a GLX library is loaded, the GL loader looks for one (two dlopen searches of the
// library path) each time it resolves a GL function: some 200 times, 5-10 ms of a start on
// EGL (the offscreen driver). Loaded once, it is found at once. A GLX window loads it anyway.
void LoadGlxLibrary() {
  static void* const handle = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  (void)handle;
}
}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool headless = false;
  bool mouseDown = false;
  // The game's screen in its pixels, fixed as the window opens; in a window it is drawn into
  // `screen` at the size of `area` (which follows resizes), multisampled, resolved into
  // `resolved` and shown in `area` of the drawable, with bars around.
  int width = 0;
  int height = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
  ScreenArea area;
  int samples = 0;  // of `screen`; 0: single-sampled, read and shown itself
  bool smoothEdges = false;
  int drawnWidth = 0;
  int drawnHeight = 0;
  GLuint screen = 0;
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;
  GLuint resolved = 0;
  GLuint resolvedColor = 0;
  std::function<void(bool)> focusListener;
  // The headless frame still in flight: an offscreen surface is never swapped, so nothing else
  // stops the driver from queueing frames (and their memory) without bound.
  GLsync pending = nullptr;
  TouchFingers fingers;

  // A drawable pixel (top-left origin) to the game's screen (bottom-left origin).
  std::optional<Vec2> FromDrawable(float x, float y, bool clamp) const {
    std::optional<Vec2> p = AreaToScreen(area, width, height, x, y, clamp);
    if (!p) return std::nullopt;
    return Vec2{p->x, static_cast<float>(height) - p->y};
  }
  // Window points are not pixels on a high-DPI screen.
  std::optional<Vec2> FromWindowPoint(int x, int y, bool clamp) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(ww) : 1;
    const float sy = wh > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(wh) : 1;
    return FromDrawable(static_cast<float>(x) * sx, static_cast<float>(y) * sy, clamp);
  }
  std::optional<Vec2> FromTouch(float nx, float ny, bool clamp) const {
    return FromDrawable(nx * static_cast<float>(drawableWidth),
                        ny * static_cast<float>(drawableHeight), clamp);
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
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    if (headless) {
      width = drawableWidth;
      height = drawableHeight;
      area = ScreenArea{0, 0, width, height};
      Camera::SetScreenSize(width, height);
      return;
    }
    area = PortraitArea(drawableWidth, drawableHeight);
    if (!screen || (area.width == drawnWidth && area.height == drawnHeight)) return;
    // Drawn anew at the area's size, so an enlarged window stays sharp; the game's pixels
    // (its layout, where touches land, a recording) stay as they were.
    if (SizeScreen(area.width, area.height)) return;
    Log::Error("cannot draw the game at " + std::to_string(area.width) + "x" +
               std::to_string(area.height) + " pixels; it is scaled instead");
    SizeScreen(width, height);
  }

  // The game's screen as framebuffers of the area's size; its pixels stay the opening area's.
  bool MakeScreen(int wantSamples, std::string& error) {
    width = area.width;
    height = area.height;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples = std::min(wantSamples, static_cast<int>(most));
    if (samples < 2) samples = 0;
    glGenFramebuffers(1, &screen);
    glGenRenderbuffers(1, &colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    if (samples > 0) {
      glGenFramebuffers(1, &resolved);
      glGenRenderbuffers(1, &resolvedColor);
    }
    if (!SizeScreen(width, height)) {
      error = "cannot make the game's screen of " + std::to_string(width) + "x" +
              std::to_string(height) + " pixels";
      return false;
    }
    Camera::SetScreenSize(width, height);
    return true;
  }

  // (Re)allocates the screen's buffers at `w` x `h` drawn pixels.
  bool SizeScreen(int w, int h) {
    drawnWidth = w;
    drawnHeight = h;
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (samples > 0) {
      glBindRenderbuffer(GL_RENDERBUFFER, resolvedColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
      glBindFramebuffer(GL_FRAMEBUFFER, resolved);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                resolvedColor);
      ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    SetGlesScreen(GlesScreen{screen, samples > 0 ? resolved : 0u, w, h, smoothEdges});
    return ok;
  }

  // Shows the screen in its area with black bars: resolved, then copied (scaled only when it
  // could not be drawn at the area's size).
  void Present() {
    glDisable(GL_SCISSOR_TEST);
    if (samples > 0) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved);
      glBlitFramebuffer(0, 0, drawnWidth, drawnHeight, 0, 0, drawnWidth, drawnHeight,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, samples > 0 ? resolved : screen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom.
    const int bottom = drawableHeight - area.y - area.height;
    const bool same = area.width == drawnWidth && area.height == drawnHeight;
    glBlitFramebuffer(0, 0, drawnWidth, drawnHeight, area.x, bottom, area.x + area.width,
                      bottom + area.height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
  if (impl_->pending) impl_->WaitPending();
  if (impl_->screen) {
    SetGlesScreen(GlesScreen{});
    glDeleteFramebuffers(1, &impl_->screen);
    glDeleteRenderbuffers(1, &impl_->colorBuffer);
    glDeleteRenderbuffers(1, &impl_->depthBuffer);
    if (impl_->resolved) {
      glDeleteFramebuffers(1, &impl_->resolved);
      glDeleteRenderbuffers(1, &impl_->resolvedColor);
    }
  }
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  // The window and SDL's video stay up to the end of the process: destroying the last GL
  // window unloads the GL driver, and the leak checker then meets frames of a library that
  // is gone, which it can neither name nor suppress. The process ends right after anyway.
  if (impl_->window) SDL_HideWindow(impl_->window);
}

bool Window::DisplayAvailable(std::string* why) {
  auto no = [why](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::string(driver) == "offscreen") return no("no display here");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) return no("no display here");
  // A display named but not reachable (its server gone, no right to it).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return no(std::string("cannot open the display (") + SDL_GetError() + ")");
  }
  // SDL goes on to other drivers (a console's KMS) when the named display fails.
  const char* got = SDL_GetCurrentVideoDriver();
  const std::string name = got ? got : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (name != "x11" && name != "wayland") {
    const char* shown = x11 && *x11 ? x11 : wayland;
    return no(std::string("cannot open the display ") + shown);
  }
  return true;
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
  if (s.fullscreen && !s.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (s.headless) flags |= SDL_WINDOW_HIDDEN;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = s.width, h = s.height;
  SDL_DisplayMode desktop{};
  // Made at the screen's size: the game's screen is sized as the window opens, and without a
  // window manager the flag alone changes nothing.
  if (s.fullscreen && !s.headless && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    x = 0;
    y = 0;
    w = desktop.w;
    h = desktop.h;
  }
  m.window = SDL_CreateWindow(s.title.c_str(), x, y, w, h, flags);
  if (!m.window) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return false;
  }
  LoadGlxLibrary();
  m.context = SDL_GL_CreateContext(m.window);
  if (!m.context) {
    error = std::string("cannot make a GL ES 3.0 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(m.window, m.context);
  // The headless run goes as fast as it can; the window waits for the display.
  SDL_GL_SetSwapInterval(s.headless ? 0 : 1);
  m.FollowDrawable();
  m.smoothEdges = s.smoothEdges;
  if (!s.headless && !m.MakeScreen(s.samples, error)) return false;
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
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m.focusListener) m.focusListener(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && m.focusListener)
          m.focusListener(true);
        break;
      case SDL_MOUSEBUTTONDOWN: {
        // Touches also arrive as synthetic mouse events; those are taken as touches only.
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        const std::optional<Vec2> p = m.FromWindowPoint(e.button.x, e.button.y, false);
        if (!p) break;  // on a bar
        m.mouseDown = true;
        Input::FingerDown(0, *p);
        break;
      }
      case SDL_MOUSEMOTION:
        if (!m.mouseDown || e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::FingerMove(0, *m.FromWindowPoint(e.motion.x, e.motion.y, true));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        if (!m.mouseDown) break;
        m.mouseDown = false;
        Input::FingerUp(0, *m.FromWindowPoint(e.button.x, e.button.y, true));
        break;
      case SDL_FINGERDOWN: {
        const std::optional<Vec2> p = m.FromTouch(e.tfinger.x, e.tfinger.y, false);
        if (p) Input::FingerDown(m.fingers.FingerFor(e.tfinger.fingerId, true), *p);
        break;
      }
      case SDL_FINGERMOTION: {
        const int f = m.fingers.FingerFor(e.tfinger.fingerId, false);
        if (f >= 0) Input::FingerMove(f, *m.FromTouch(e.tfinger.x, e.tfinger.y, true));
        break;
      }
      case SDL_FINGERUP: {
        const int f = m.fingers.FingerFor(e.tfinger.fingerId, false);
        if (f < 0) break;
        Input::FingerUp(f, *m.FromTouch(e.tfinger.x, e.tfinger.y, true));
        m.fingers.Release(f);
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
  impl_->Present();
}

void Window::OnFocusChange(std::function<void(bool focused)> listener) {
  impl_->focusListener = std::move(listener);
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
