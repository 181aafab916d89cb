// An axis-aligned rectangle: x, y of the bottom-left corner, width and height. Screen
// rectangles are in pixels with the origin at the bottom-left.
#pragma once

#include <string>

#include "platform/Math.h"

namespace denim {

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 Size() const { return {width, height}; }
  // Edges inclusive on the min side, exclusive on the max side.
  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  // "(x:0.00, y:0.00, width:0.00, height:0.00)", two decimals, for log lines.
  std::string ToString() const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace denim
