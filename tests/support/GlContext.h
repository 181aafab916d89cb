// One offscreen GL ES context per test binary, made on first use and kept to the end of the
// process: closing it would unload the GL driver before the leak check, leaving frames the
// sanitizer can neither name nor suppress (see tests/lsan.supp).
#pragma once

#include <string>

#include "platform/Window.h"

namespace denim::testing {

// The surface is kSurface pixels square; tests draw into a smaller bottom-left viewport.
constexpr int kSurface = 256;

// True when the context is current; `error` says why not.
inline bool SharedGlContext(std::string& error) {
  static std::string failure;
  static Window* window = [] {
    auto* w = new Window();
    if (!w->Open(WindowSettings{kSurface, kSurface, true, false}, failure)) return w;
    return w;
  }();
  error = failure;
  return window->IsOpen();
}

}  // namespace denim::testing
