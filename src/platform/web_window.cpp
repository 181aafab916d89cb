// The browser backend of Window: the page's canvas (#canvas) with a WebGL 2 context, its touch
// and mouse events, and frames paced by the page's animation frames. Every emscripten call of
// the engine's window lives here.
//
// The game draws into a framebuffer of its own, shown in the portrait area of the canvas:
// WebGL clears the canvas after each shown frame, so a read-back (a shot, the photo) must not
// come from it. A headless run (a script on the page) makes the canvas the game's size.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "platform/render/RenderBackend.h"

namespace denim {

namespace {
constexpr const char* kCanvas = "#canvas";

// clang-format off: it would split JavaScript's tokens.
// Hands the frame to the page and waits for its next animation frame: the browser shows what
// was drawn once control is back with it.
EM_ASYNC_JS(void, denim_await_frame, (), {
  if (Module.denimPresented) Module.denimPresented();
  await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

// A headless canvas keeps the game's pixels and is shown as large as the page allows.
EM_JS(void, denim_fit_canvas, (int width, int height), {
  const canvas = Module.canvas;
  if (!canvas) return;
  const scale = Math.min(window.innerWidth / width, window.innerHeight / height);
  canvas.style.width = Math.floor(width * scale) + 'px';
  canvas.style.height = Math.floor(height * scale) + 'px';
});
// clang-format on

enum class PointerKind { Down, Move, Up };

struct PointerEvent {
  PointerKind kind = PointerKind::Down;
  int finger = 0;
  float x = 0;  // CSS pixels from the canvas's top-left
  float y = 0;
};
}  // namespace

struct Window::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  bool headless = false;
  bool mouseDown = false;
  // The game's screen in its pixels, fixed as the window opens; drawn at the size of `area`.
  int width = 0;
  int height = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
  double cssWidth = 0;
  double cssHeight = 0;
  ScreenArea area;
  bool smoothEdges = false;
  int drawnWidth = 0;
  int drawnHeight = 0;
  GLuint screen = 0;
  GLuint colorBuffer = 0;
  GLuint depthBuffer = 0;
  bool resized = false;
  std::function<void(bool)> focusListener;
  // Events arrive while the game waits for a frame; PollEvents hands them to Input.
  std::vector<PointerEvent> pending;
  std::vector<bool> focusChanges;
  TouchFingers fingers;
  std::vector<int> down;  // the fingers Input has down

  // A CSS pixel of the canvas to the game's screen (bottom-left origin).
  std::optional<Vec2> FromCss(float x, float y, bool clamp) const {
    const float sx = cssWidth > 0 ? static_cast<float>(drawableWidth / cssWidth) : 1;
    const float sy = cssHeight > 0 ? static_cast<float>(drawableHeight / cssHeight) : 1;
    std::optional<Vec2> p = AreaToScreen(area, width, height, x * sx, y * sy, clamp);
    if (!p) return std::nullopt;
    return Vec2{p->x, static_cast<float>(height) - p->y};
  }

  // The canvas's drawing buffer follows its shown size (in device pixels) in a window; a
  // headless canvas stays the game's size.
  void FollowCanvas() {
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    if (headless) {
      area = ScreenArea{0, 0, width, height};
      drawableWidth = width;
      drawableHeight = height;
      return;
    }
    const double ratio = emscripten_get_device_pixel_ratio();
    drawableWidth = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    drawableHeight = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    emscripten_set_canvas_element_size(kCanvas, drawableWidth, drawableHeight);
    area = PortraitArea(drawableWidth, drawableHeight);
    if (!screen || (area.width == drawnWidth && area.height == drawnHeight)) return;
    if (SizeScreen(area.width, area.height)) return;
    Log::Error("cannot draw the game at " + std::to_string(area.width) + "x" +
               std::to_string(area.height) + " pixels; it is scaled instead");
    SizeScreen(width, height);
  }

  bool MakeScreen(std::string& error) {
    width = area.width;
    height = area.height;
    glGenFramebuffers(1, &screen);
    glGenRenderbuffers(1, &colorBuffer);
    glGenRenderbuffers(1, &depthBuffer);
    if (!SizeScreen(width, height)) {
      error = "cannot make the game's screen of " + std::to_string(width) + "x" +
              std::to_string(height) + " pixels";
      return false;
    }
    Camera::SetScreenSize(width, height);
    return true;
  }

  bool SizeScreen(int w, int h) {
    drawnWidth = w;
    drawnHeight = h;
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    SetGlesScreen(GlesScreen{screen, 0u, w, h, smoothEdges});
    return ok;
  }

  // Copies the game's screen into its area of the canvas, black bars around.
  void Present() {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int bottom = drawableHeight - area.y - area.height;
    const bool same = area.width == drawnWidth && area.height == drawnHeight;
    glBlitFramebuffer(0, 0, drawnWidth, drawnHeight, area.x, bottom, area.x + area.width,
                      bottom + area.height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
  }

  void Queue(PointerKind kind, int finger, float x, float y) {
    pending.push_back(PointerEvent{kind, finger, x, y});
  }

  // Hands the queued events to Input: a press on a bar is dropped (and so is the rest of that
  // finger's touch), a finger that went down in the area and moved out stays on its edge.
  void Deliver() {
    for (const PointerEvent& e : pending) {
      const auto live = std::find(down.begin(), down.end(), e.finger);
      if (e.kind == PointerKind::Down) {
        const std::optional<Vec2> p = FromCss(e.x, e.y, false);
        if (!p || live != down.end()) continue;
        down.push_back(e.finger);
        Input::FingerDown(e.finger, *p);
        continue;
      }
      if (live == down.end()) continue;
      const Vec2 p = *FromCss(e.x, e.y, true);
      if (e.kind == PointerKind::Move) {
        Input::FingerMove(e.finger, p);
        continue;
      }
      Input::FingerUp(e.finger, p);
      down.erase(live);
    }
    pending.clear();
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto& m = *static_cast<Impl*>(data);
    const auto x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0) return EM_FALSE;
      m.mouseDown = true;
      m.Queue(PointerKind::Down, 0, x, y);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      if (m.mouseDown) m.Queue(PointerKind::Move, 0, x, y);
    } else if (m.mouseDown) {  // up, or out of the canvas
      m.mouseDown = false;
      m.Queue(PointerKind::Up, 0, x, y);
    }
    return EM_TRUE;
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* data) {
    auto& m = *static_cast<Impl*>(data);
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const auto x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        m.Queue(PointerKind::Down, m.fingers.FingerFor(t.identifier, true), x, y);
        continue;
      }
      const int finger = m.fingers.FingerFor(t.identifier, false);
      if (finger < 0) continue;
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        m.Queue(PointerKind::Move, finger, x, y);
        continue;
      }
      m.Queue(PointerKind::Up, finger, x, y);
      m.fingers.Release(finger);
    }
    // Taken by the game: no scrolling, zooming or mouse events made up from the touch.
    return EM_TRUE;
  }

  static EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* data) {
    static_cast<Impl*>(data)->resized = true;
    return EM_FALSE;
  }

  static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    static_cast<Impl*>(data)->focusChanges.push_back(!e->hidden);
    return EM_FALSE;
  }

  static void Listen(Impl* m) {
    emscripten_set_mousedown_callback(kCanvas, m, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, m, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, m, EM_TRUE, OnMouse);
    emscripten_set_mouseleave_callback(kCanvas, m, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, m, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, m, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, m, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, m, EM_TRUE, OnTouch);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, m, EM_FALSE, OnResize);
    emscripten_set_visibilitychange_callback(m, EM_FALSE, OnVisibility);
  }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() {
  if (!impl_->context) return;
  emscripten_html5_remove_all_event_listeners();
  if (impl_->screen) {
    SetGlesScreen(GlesScreen{});
    glDeleteFramebuffers(1, &impl_->screen);
    glDeleteRenderbuffers(1, &impl_->colorBuffer);
    glDeleteRenderbuffers(1, &impl_->depthBuffer);
  }
  emscripten_webgl_destroy_context(impl_->context);
}

bool Window::DisplayAvailable(std::string*) {
  return true;  // the page's canvas
}

bool Window::Open(const WindowSettings& s, std::string& error) {
  Impl& m = *impl_;
  m.headless = s.headless;
  m.smoothEdges = s.smoothEdges && !s.headless;
  if (s.headless) {
    m.width = s.width;
    m.height = s.height;
    emscripten_set_canvas_element_size(kCanvas, s.width, s.height);
    denim_fit_canvas(s.width, s.height);
  }
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.alpha = EM_FALSE;
  a.depth = EM_FALSE;  // the game's own framebuffer has the depth
  a.stencil = EM_FALSE;
  a.antialias = EM_FALSE;
  a.premultipliedAlpha = EM_FALSE;
  m.context = emscripten_webgl_create_context(kCanvas, &a);
  if (m.context <= 0) {
    m.context = 0;
    error = "this browser has no WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(m.context);
  m.FollowCanvas();
  if (!m.MakeScreen(error)) return false;
  Impl::Listen(&m);
  return true;
}

bool Window::IsOpen() const {
  return impl_->context != 0;
}

bool Window::PollEvents() {
  Impl& m = *impl_;
  if (m.resized) {
    m.resized = false;
    if (m.headless) denim_fit_canvas(m.width, m.height);
    m.FollowCanvas();
  }
  m.Deliver();
  for (bool focused : m.focusChanges) {
    if (m.focusListener) m.focusListener(focused);
  }
  m.focusChanges.clear();
  return true;
}

void Window::Swap() {
  if (!IsOpen()) return;
  impl_->Present();
  denim_await_frame();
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
  return emscripten_get_now() / 1000.0;
}

// Yields to the page while it waits, so the page goes on drawing and taking input.
void Window::Sleep(double seconds) {
  if (seconds > 0) emscripten_sleep(static_cast<unsigned>(seconds * 1000));
}

}  // namespace denim
