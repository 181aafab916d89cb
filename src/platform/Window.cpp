// What every window backend shares: where the game's portrait area sits in a drawable and how
// a pixel of it maps to the game's screen.
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace denim {

namespace {
// The game is a phone game held upright.
constexpr int kAspectWidth = 9;
constexpr int kAspectHeight = 16;
}  // namespace

ScreenArea PortraitArea(int width, int height) {
  ScreenArea a;
  if (width <= 0 || height <= 0) return a;
  // Wider than 9:16: bars left and right; else above and below.
  if (static_cast<int64_t>(width) * kAspectHeight > static_cast<int64_t>(height) * kAspectWidth) {
    a.height = height;
    a.width =
        std::max(1, static_cast<int>(static_cast<int64_t>(height) * kAspectWidth / kAspectHeight));
  } else {
    a.width = width;
    a.height =
        std::max(1, static_cast<int>(static_cast<int64_t>(width) * kAspectHeight / kAspectWidth));
  }
  a.x = (width - a.width) / 2;
  a.y = (height - a.height) / 2;
  return a;
}

std::optional<Vec2> AreaToScreen(const ScreenArea& area, int screenWidth, int screenHeight, float x,
                                 float y, bool clamp) {
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  const float u = (x - static_cast<float>(area.x)) / static_cast<float>(area.width);
  const float v = (y - static_cast<float>(area.y)) / static_cast<float>(area.height);
  const bool inside = u >= 0 && u < 1 && v >= 0 && v < 1;
  if (!inside && !clamp) return std::nullopt;
  // Whole pixels, so that a recorded session writes and replays exactly the same numbers.
  const float px = std::clamp(std::floor(u * static_cast<float>(screenWidth)), 0.0f,
                              static_cast<float>(screenWidth - 1));
  const float py = std::clamp(std::floor(v * static_cast<float>(screenHeight)), 0.0f,
                              static_cast<float>(screenHeight - 1));
  return Vec2{px, py};
}

int TouchFingers::FingerFor(int64_t id, bool create) {
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == id) return static_cast<int>(i) + kBase;
  }
  if (!create) return -1;
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (ids_[i] == kFree) {
      ids_[i] = id;
      return static_cast<int>(i) + kBase;
    }
  }
  ids_.push_back(id);
  return static_cast<int>(ids_.size()) - 1 + kBase;
}

void TouchFingers::Release(int finger) {
  const size_t i = static_cast<size_t>(finger - kBase);
  if (finger >= kBase && i < ids_.size()) ids_[i] = kFree;
}

}  // namespace denim
