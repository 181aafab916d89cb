/*
 * Settled at compile time: false only under Emscripten built without pthreads.
 */
#include "platform/Threads.h"

namespace denim {

bool ThreadsAvailable() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  return true;
#endif
}

}  // namespace denim
