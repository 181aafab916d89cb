// PNGs of the rendered frame: the script's `shot FILE` and the optional --frames dumps.
#pragma once

#include <cstdint>
#include <string>

namespace denim {

class Renderer;

// Encodes the frame just rendered and writes it through Files::WriteAtomic (a `file` trace
// event with w and h). False, with one error line, when there is no frame or the write fails.
bool WriteShot(Renderer& renderer, const std::string& path);

// Writes DIR/frame_NNNNNN.png for a debugging dump. Not a game file: it is not traced, so a
// run's trace is the same with or without dumps.
bool DumpFrame(Renderer& renderer, const std::string& dir, int64_t frame);

}  // namespace denim
