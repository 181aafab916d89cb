// What a level let go of, handed back to the kernel. The C library keeps freed blocks for
// reuse, and a block freed under one still in use stays resident: after a level's photo, its
// texture and its PNG, the heap holds some 15 MB that the next level never asks for again at
// once. Called when a scene has replaced the last one, it keeps a long session's resident
// memory where the first level left it.
#pragma once

namespace denim {

// Gives the free pages of every heap back; harmless where the allocator has no such call
// (a sanitizer's, another C library's).
void ReturnFreedMemory();

}  // namespace denim
