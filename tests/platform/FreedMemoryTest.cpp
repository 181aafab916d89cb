// Freed memory handed back: blocks freed under one still in use stay resident until the
// heap is trimmed.
#include "platform/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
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

// In a child of its own: what the test binary allocated before must not blur the figures.
TEST(FreedMemory, BlocksFreedUnderOneInUseGoBackToTheKernel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has its own heap";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(FreedUnderALiveBlock()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace denim
