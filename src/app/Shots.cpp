/*
 * Reads the rendered frame back, encodes it as a PNG and writes the file in one atomic step.
 * WriteShot reports each failure to its caller, while FrameDump remembers its first one and then
 * ignores further frames until Open is called again.
 */
#include "app/Shots.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"

namespace denim {

namespace {
bool EncodeScreen(Renderer& renderer, std::string& png, int& w, int& h) {
  std::vector<uint8_t> rgb;
  if (!renderer.ReadScreen(rgb, w, h)) return false;
  return EncodePng(rgb.data(), w, h, 3, true, png);
}
}  // namespace

bool WriteShot(Renderer& renderer, const std::string& path) {
  std::string png;
  int w = 0, h = 0;
  if (!EncodeScreen(renderer, png, w, h)) {
    Log::Error("shot " + path + ": no rendered frame to read");
    return false;
  }
  return Files::WriteAtomic(path, png, w, h);
}

bool FrameDump::Open(const std::string& dir) {
  dir_ = dir;
  failed_ = false;
  written_ = 0;
  error_.clear();
  std::string why;
  if (!Files::MakeDirs(dir)) {
    // errno has to be read right after the failed call, before another call can change it.
    why = std::string("it cannot be made (") + std::strerror(errno) + ")";
  } else {
    why = Files::FolderProblem(dir);
  }
  if (why.empty()) return true;
  failed_ = true;
  error_ = "cannot write frames into " + dir + ": " + why;
  return false;
}

void FrameDump::Write(Renderer& renderer, int64_t frame) {
  if (failed_) return;
  std::string png;
  int w = 0, h = 0;
  char name[32];
  // Frame 42 becomes "/frame_000042.png"; the padding makes names sort in frame order up to
  // 999999.
  std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frame));
  const std::string path = dir_ + name;
  WriteOptions options;
  options.traced = false;
  if (!EncodeScreen(renderer, png, w, h)) {
    error_ = "cannot write the frame dump " + path + ": no rendered frame to read";
    Log::Error(error_);
  } else if (!Files::WriteAtomic(path, png, options)) {
    error_ = "cannot write the frame dump " + path + " (see above); no more frames are written";
  } else {
    ++written_;
    return;
  }
  // Reached only from the two failing branches, because a successful write has already returned.
  failed_ = true;
}

}  // namespace denim
