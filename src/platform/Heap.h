// The heap's shape over a run (the start's huge pages are HugePages.h's).
#pragma once

namespace denim {

// Every thread allocates from the one heap main uses. The C library otherwise gives a thread
// that allocates while another holds the heap a heap of its own (up to eight a core), and a
// run has dozens of threads (the rasteriser's, the warm-up's, the photo's encode): each heap
// keeps what its threads made and freed resident around what they keep, some 8 MB in all.
// The game's threads allocate little while frames are drawn, so they rarely wait for one
// another. Call it first in main, before any other thread starts. Harmless where the
// allocator has no such setting (a sanitizer's, another C library's).
void ShareOneHeap();

// What a level let go of, handed back to the kernel. The C library keeps freed blocks for
// reuse, and a block freed under one still in use stays resident: after a level's photo, its
// texture and its PNG, the heap holds some 15 MB that the next level never asks for again at
// once. Called when a scene has replaced the last one, it keeps a long session's resident
// memory where the first level left it. Harmless where the allocator has no such call.
void ReturnFreedMemory();

// Half a second at 60 frames a second: the frames the driver may still draw from what the
// game just let go of (its GPU copies leave only after them).
constexpr int kFramesBeforeTrim = 30;
// ReturnFreedMemory once `frames` more frames are presented (the later of two requests wins),
// for what is let go of while the scene stays: a closed ad card's texts and picture.
void ReturnFreedMemoryAfterFrames(int frames = kFramesBeforeTrim);
// Counts a presented frame; a request that falls due returns the memory. Main thread only.
void FramePresented();

}  // namespace denim
