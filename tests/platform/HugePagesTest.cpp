#include "platform/HugePages.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace denim {
namespace {

// The VmFlags of the mapping that holds the middle of the `size` bytes at `p`, from
// /proc/self/smaps ("" if none does). The advice starts at a 2 MB boundary: a block's first
// bytes may lie just before it.
std::string FlagsOfMappingAt(const void* p, size_t size) {
  const auto at = reinterpret_cast<uintptr_t>(p) + size / 2;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t begin = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> begin >> dash >> end && dash == '-') {
      inside = begin <= at && at < end;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

bool HasFlag(const std::string& flags, const std::string& flag) {
  std::istringstream words(flags);
  std::string word;
  while (words >> word) {
    if (word == flag) return true;
  }
  return false;
}

// A start in a few blocks: 0 when its large blocks came from the advised heap, and later
// ones no longer do once the advice is withdrawn; a thread's large block then is a mapping
// of its own, given back when freed; else which check failed.
int StartInHugePages() {
  if (!PreferHugePages(size_t{64} << 20)) return 2;
  constexpr size_t kScreen = 1080 * 1920 * 4;
  constexpr size_t kUpload = 512 * 512 * 4;
  void* screen = std::malloc(kScreen);
  void* upload = std::malloc(kUpload);
  if (!HasFlag(FlagsOfMappingAt(screen, kScreen), "hg")) return 3;
  if (!HasFlag(FlagsOfMappingAt(upload, kUpload), "hg")) return 4;
  StopPreferringHugePages();
  if (HasFlag(FlagsOfMappingAt(screen, kScreen), "hg")) return 5;
  void* later = std::malloc(kScreen);
  if (HasFlag(FlagsOfMappingAt(later, kScreen), "hg")) return 6;
  const size_t mapped = mallinfo2().hblkhd;
  size_t whileHeld = 0;
  std::thread([&] {
    void* encode = std::malloc(kScreen);
    std::memset(encode, 1, kScreen);
    whileHeld = mallinfo2().hblkhd;
    std::free(encode);
  }).join();
  if (whileHeld < mapped + kScreen) return 7;
  if (mallinfo2().hblkhd != mapped) return 8;
  StopPreferringHugePages();  // twice is harmless
  std::free(later);
  std::free(upload);
  std::free(screen);
  return 0;
}

// Run in a child of its own: the allocator's settings last for the process.
TEST(HugePagesTest, AStartsLargeBlocksComeFromTheAdvisedHeapUntilItEnds) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has its own heap";
#endif
  std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  std::getline(thp, mode);
  if (mode.empty()) GTEST_SKIP() << "no transparent huge pages in this kernel";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(StartInHugePages()), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace denim
