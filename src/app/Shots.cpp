#include "app/Shots.h"

#include <cstdio>
#include <fstream>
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

bool DumpFrame(Renderer& renderer, const std::string& dir, int64_t frame) {
  std::string png;
  int w = 0, h = 0;
  if (!EncodeScreen(renderer, png, w, h)) return false;
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(frame));
  const std::string path = dir + name;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(png.data(), static_cast<std::streamsize>(png.size()));
    if (!f) {
      Log::Error("cannot write the frame dump " + path);
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    Log::Error("cannot write the frame dump " + path);
    return false;
  }
  return true;
}

}  // namespace denim
