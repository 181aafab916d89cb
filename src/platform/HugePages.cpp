#include "platform/HugePages.h"
#include "platform/OwnAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace denim {

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(DENIM_OWN_ALLOCATOR)

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// glibc's ceiling for the threshold: blocks at or above it are each a mapping of their own,
// outside the heap and its advice.
constexpr size_t kMmapThreshold = size_t{32} << 20;
constexpr size_t kMaxPiece = kMmapThreshold - (size_t{1} << 20);
// Between two blocks carved one after the other: the allocator's header.
constexpr uintptr_t kChunkGap = 64;
// After the start: a block this large that no free one can hold gets a mapping of its own,
// given back the moment it is freed (what the photo's encode threads allocate), and a heap's
// free top beyond the second is trimmed. A level asks for only some tens of such blocks.
constexpr size_t kLaterMmapThreshold = size_t{256} << 10;
constexpr size_t kLaterTrimThreshold = size_t{1} << 20;

struct Span {
  uintptr_t begin, end;
};

// The advised stretches, page-aligned; touched only by the main thread's start and end.
std::vector<Span>& Advised() {
  static std::vector<Span> spans;
  return spans;
}

// Whether the allocator's thresholds are the start's (set by PreferHugePages).
bool& StartThresholds() {
  static bool set = false;
  return set;
}

// Whether this kernel takes the advice at all (one without huge pages refuses it).
bool KernelTakesTheAdvice() {
  void* probe =
      mmap(nullptr, kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  const bool taken = madvise(probe, kHugePage, MADV_HUGEPAGE) == 0;
  munmap(probe, kHugePage);
  return taken;
}

}  // namespace

bool PreferHugePages(size_t bytes) {
  if (bytes == 0 || bytes > size_t{1} << 30 || !Advised().empty()) return false;
  if (!KernelTakesTheAdvice()) return false;
  // Large blocks from the heap, and the heap's top kept when they are freed: the region
  // advised below is then where they are carved from.
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)) == 0) return false;
  StartThresholds() = true;
  if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + kMmapThreshold)) == 0) return false;
  // The heap grows by `bytes` in pieces below the threshold, one after another where it can
  // grow in place; each run of adjacent pieces is advised whole.
  const size_t count = (bytes + kMaxPiece - 1) / kMaxPiece;
  const size_t piece = (bytes + count - 1) / count;
  std::vector<void*> pieces;
  std::vector<Span> runs;
  for (size_t i = 0; i < count; ++i) {
    void* p = std::malloc(piece);
    if (!p) break;
    pieces.push_back(p);
    const auto at = reinterpret_cast<uintptr_t>(p);
    if (!runs.empty() && at >= runs.back().end && at - runs.back().end <= kChunkGap) {
      runs.back().end = at + piece;
    } else {
      runs.push_back(Span{at, at + piece});
    }
  }
  for (const Span& run : runs) {
    const Span page{(run.begin + kHugePage - 1) & ~(kHugePage - 1), run.end & ~(kHugePage - 1)};
    if (page.begin >= page.end) continue;
    if (madvise(reinterpret_cast<void*>(page.begin), page.end - page.begin, MADV_HUGEPAGE) == 0) {
      Advised().push_back(page);
    }
  }
  // Untouched, the region costs no memory until it is used.
  for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) std::free(*p);
  return !Advised().empty();
}

void StopPreferringHugePages() {
  for (const Span& s : Advised()) {
    madvise(reinterpret_cast<void*>(s.begin), s.end - s.begin, MADV_NOHUGEPAGE);
  }
  Advised().clear();
  if (!StartThresholds()) return;
  StartThresholds() = false;
  // The start's thresholds keep every heap whole, each thread's too: what a level's threads
  // free would stay resident for the rest of the run.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLaterMmapThreshold));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kLaterTrimThreshold));
  malloc_trim(0);  // what the start made and let go (decoded art, file reads, warm-up threads')
}

#else

bool PreferHugePages(size_t) {
  return false;
}
void StopPreferringHugePages() {}

#endif

}  // namespace denim
