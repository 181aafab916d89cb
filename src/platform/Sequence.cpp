/*
 * Serves coroutine frames from recycled size-class blocks and holds the exception a failed step
 * leaves behind. The promise's operator new and operator delete share one pool, so a frame given
 * back is reused by the next frame of its class. KeepError fills a single slot that TakeError
 * empties.
 */
#include "platform/Sequence.h"

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace denim {

namespace {
// Size classes of 64 bytes up to 2 KiB; larger frames go to the heap. Main thread only, like
// every sequence. Under the address sanitizer every frame is its own allocation, so overflows
// are still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr size_t kGrain = 64;
constexpr size_t kClasses = 32;
constexpr size_t kChunk = 64 * 1024;

struct FramePool {
  std::vector<void*> freeLists[kClasses];
  std::vector<char*> chunks;
  char* cursor = nullptr;
  size_t left = 0;

  ~FramePool() {
    for (char* c : chunks) std::free(c);
  }
  void* Take(size_t cls) {
    auto& list = freeLists[cls];
    if (!list.empty()) {
      void* p = list.back();
      list.pop_back();
      return p;
    }
    const size_t bytes = (cls + 1) * kGrain;
    // A tail too short for this block is abandoned, though it stays allocated until the pool's
    // destructor frees whole chunks.
    if (left < bytes) {
      cursor = static_cast<char*>(std::malloc(kChunk));
      if (!cursor) throw std::bad_alloc();
      chunks.push_back(cursor);
      left = kChunk;
    }
    void* p = cursor;
    cursor += bytes;
    left -= bytes;
    return p;
  }
};

FramePool& Pool() {
  static FramePool pool;
  return pool;
}

std::exception_ptr& PendingError() {
  static std::exception_ptr error;
  return error;
}

size_t ClassOf(size_t size) {
  // Rounds up: 64 bytes give class 0, 65 give class 1. Size 0 would wrap round to a huge value, so
  // callers test for it first.
  return (size + kGrain - 1) / kGrain - 1;
}
}  // namespace

void Sequence::KeepError(std::exception_ptr error) {
  PendingError() = std::move(error);
}

std::exception_ptr Sequence::TakeError() {
  return std::exchange(PendingError(), nullptr);
}

void* Sequence::promise_type::operator new(size_t size) {
  if (!kPooled || size == 0 || ClassOf(size) >= kClasses) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
  }
  return Pool().Take(ClassOf(size));
}

void Sequence::promise_type::operator delete(void* p, size_t size) noexcept {
  if (!p) return;
  // Must mirror the test in operator new, or a malloc'd block would enter a free list.
  if (!kPooled || size == 0 || ClassOf(size) >= kClasses) {
    std::free(p);
    return;
  }
  Pool().freeLists[ClassOf(size)].push_back(p);
}

}  // namespace denim
