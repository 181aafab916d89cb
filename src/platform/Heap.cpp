/*
 * Holds glibc's malloc to one arena and trims its free pages, at once or when a shared countdown
 * of presented frames runs out.
 */
#include "platform/Heap.h"
#include "platform/OwnAllocator.h"

#include <algorithm>
#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace denim {

#if defined(__GLIBC__) && !defined(DENIM_OWN_ALLOCATOR)

void ShareOneHeap() {
  mallopt(M_ARENA_MAX, 1);
}

void ReturnFreedMemory() {
  malloc_trim(0);
}

#else

void ShareOneHeap() {}
void ReturnFreedMemory() {}

#endif

namespace {
int& FramesToTrim() {
  static int frames = 0;
  return frames;
}
}  // namespace

// With 10 frames left, asking for 30 waits 30, while asking for 5 still waits 10.
void ReturnFreedMemoryAfterFrames(int frames) {
  FramesToTrim() = std::max(FramesToTrim(), frames);
}

// Zero means nothing is pending, so a countdown trims once.
void FramePresented() {
  int& frames = FramesToTrim();
  if (frames > 0 && --frames == 0) ReturnFreedMemory();
}

}  // namespace denim
