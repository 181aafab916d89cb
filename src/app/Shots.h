// PNGs of the rendered frame: the script's `shot FILE` and the optional --frames dumps.
#pragma once

#include <cstdint>
#include <string>

namespace denim {

class Renderer;

// Encodes the frame just rendered and writes it through Files::WriteAtomic (a `file` trace
// event with w and h). False, with one error line, when there is no frame or the write fails.
bool WriteShot(Renderer& renderer, const std::string& path);

// The --frames dump: DIR/frame_NNNNNN.png of every frame, for debugging. Not a game file: it
// is not traced, so a run's trace is the same with or without dumps. The first failure is
// logged once and ends the dump; the run then reports it.
class FrameDump {
 public:
  // Makes `dir` (and its parents) and checks it is fit to write into. False, with Error()
  // saying why, before any frame is rendered.
  bool Open(const std::string& dir);
  // Writes the frame just rendered; does nothing once a write has failed.
  void Write(Renderer& renderer, int64_t frame);
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  int64_t Written() const { return written_; }

 private:
  std::string dir_;
  std::string error_;
  bool failed_ = false;
  int64_t written_ = 0;
};

}  // namespace denim
