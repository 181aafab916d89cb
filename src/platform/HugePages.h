// Start-up memory. The first touch of fresh memory costs a page fault per 4 KB page, and a
// software rasteriser's threads touching a new 1080 x 1920 screen together queue on the
// page-table lock for thousands of them. Backed by 2 MB pages, the same buffers fault 512
// times less often.
#pragma once

#include <cstddef>

namespace denim {

// From now on, blocks below 32 MB that this thread allocates (a screen's colour and depth
// buffers, textures and their uploads) come from `bytes` of heap that the kernel is asked to
// back with huge pages where it has them free. Call it first in main, before any other thread
// starts: other threads allocate from heaps of their own.
// False, with nothing changed, where the allocator offers no such heap (a sanitizer's,
// another C library's) or the kernel no such advice.
bool PreferHugePages(size_t bytes);

// Withdraws the advice once the start is over: what is already backed stays so, later
// blocks take small pages, and the kernel does not fill the rest of the region in the
// background. The allocator's thresholds go back to small ones (a large block a thread asks
// for gets a mapping of its own, given back when freed; a free heap top beyond 1 MB is
// trimmed), and what the start freed goes back to the kernel now.
// Harmless when nothing was advised, and the second time.
void StopPreferringHugePages();

}  // namespace denim
