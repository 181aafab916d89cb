// The heap's shape: one heap for every thread, and freed memory handed back (blocks freed
// under one still in use stay resident until the heap is trimmed).
#include "platform/Heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace denim {
namespace {

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// 0 when 32 MB of small blocks, freed under a block still in use, stay resident until
// ReturnFreedMemory and leave then; else which check failed.
int FreedUnderALiveBlock() {
  constexpr size_t kBlock = 64 * 1024;  // below the allocator's mapping threshold
  constexpr int kBlocks = 512;
  std::vector<void*> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    void* p = std::malloc(kBlock);
    if (!p) return 2;
    std::memset(p, 1, kBlock);
    blocks.push_back(p);
  }
  void* pin = std::malloc(kBlock);  // above them: the heap's top cannot shrink past it
  std::memset(pin, 1, kBlock);
  for (void* p : blocks) std::free(p);
  const long before = ResidentKb();
  ReturnFreedMemory();
  const long after = ResidentKb();
  std::free(pin);
  if (before < 0 || after < 0) return 3;
  return before - after >= 24 * 1024 ? 0 : 4;
}

// The heaps the allocator has made so far, as malloc_info lists them.
int HeapCount() {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  if (!out) return -1;
  malloc_info(0, out);
  std::fclose(out);
  int heaps = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
  std::free(text);
  return heaps;
}

// 0 when threads that allocate side by side make no heap of their own; else which check
// failed.
int ThreadsAllocateFromMainsHeap() {
  ShareOneHeap();
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([] {
      for (int k = 0; k < 1000; ++k) std::free(std::malloc(4096));
    });
  }
  for (std::thread& t : threads) t.join();
  return HeapCount() == 1 ? 0 : 2;
}

TEST(Heap, AThreadAllocatesFromTheHeapMainUses) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has its own heap";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(ThreadsAllocateFromMainsHeap()), testing::ExitedWithCode(0), "");
}

// In a child of its own: what the test binary allocated before must not blur the figures.
TEST(Heap, BlocksFreedUnderOneInUseGoBackToTheKernel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has its own heap";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(FreedUnderALiveBlock()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace denim
