#include "app/FirstFrameClock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/HugePages.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace denim {

FirstFrameClock::FirstFrameClock() : armed_(std::getenv("DENIM_FIRST_FRAME_CLOCK") != nullptr) {}

void FirstFrameClock::Presented(Renderer& renderer) {
  if (presented_) return;
  presented_ = true;
  StopPreferringHugePages();
  if (!armed_) return;
  // Reading a pixel back waits until the frame is drawn, not just handed to the driver.
  Texture pixel(1, 1, TextureFormat::RGB8);
  renderer.ReadPixels(pixel, PixelRect{0, 0, 1, 1});
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  std::fprintf(stderr, "denim: first frame at %lld.%09lld\n", ns / 1'000'000'000,
               ns % 1'000'000'000);
}

}  // namespace denim
