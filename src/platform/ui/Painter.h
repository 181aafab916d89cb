// Anti-aliased shapes drawn into a texture from code, for the game's pictures. Shapes are
// signed distance functions in texture pixels (origin bottom-left, y up; negative inside);
// coverage fades over one pixel at the edge. Paint goes over what is there (straight alpha).
#pragma once

#include <functional>
#include <vector>

#include "platform/Math.h"
#include "platform/Rect.h"
#include "platform/render/Texture.h"

namespace denim {

namespace Sdf {
float Circle(Vec2 p, Vec2 centre, float radius);
float Ellipse(Vec2 p, Vec2 centre, Vec2 radii);  // approximate, fine for fills
float Box(Vec2 p, Rect r, float cornerRadius = 0);
float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth);
float Polygon(Vec2 p, const std::vector<Vec2>& points);
inline float Union(float a, float b) {
  return a < b ? a : b;
}
inline float Subtract(float a, float cut) {
  return a > -cut ? a : -cut;
}
inline float Intersect(float a, float b) {
  return a > b ? a : b;
}
}  // namespace Sdf

class Painter {
 public:
  using Shape = std::function<float(Vec2)>;
  using Shade = std::function<Color(Vec2)>;

  explicit Painter(Texture& target) : target_(target) {}

  // Paints where shape(p) < 0 inside `bounds` (pixels; pad it by a pixel for the edge).
  void Fill(const Shape& shape, Rect bounds, Color color);
  void Fill(const Shape& shape, Rect bounds, const Shade& shade);
  // The whole texture.
  void Fill(const Shape& shape, Color color);

  void Circle(Vec2 centre, float radius, Color color);
  void Ring(Vec2 centre, float outer, float inner, Color color);
  void RoundedRect(Rect r, float radius, Color color);
  void Polygon(const std::vector<Vec2>& points, Color color);
  void Line(Vec2 a, Vec2 b, float width, Color color);
  void Polyline(const std::vector<Vec2>& points, float width, Color color, bool closed = false);

  // Puts `c` over the pixel with `coverage` (0..1).
  void Blend(int x, int y, Color c, float coverage);

 private:
  Texture& target_;
};

// Points of common outlines, in pixels.
std::vector<Vec2> StarPoints(Vec2 centre, float outer, float inner, int points, float rotation = 0);
std::vector<Vec2> HeartPoints(Vec2 centre, float size, int steps = 96);
std::vector<Vec2> ArcPoints(Vec2 centre, float radius, float fromDeg, float toDeg, int steps = 48);

}  // namespace denim
