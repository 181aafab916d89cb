#include "platform/Heap.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A sanitizer's allocator has its own heap: glibc's settings do not reach it.
#if defined(__SANITIZE_ADDRESS__)
#define DENIM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define DENIM_OWN_ALLOCATOR 1
#endif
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

}  // namespace denim
