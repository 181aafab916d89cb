/*
 * Paints anti-aliased shapes into a texture from signed distances in pixels: negative inside, zero
 * on the edge, positive outside. Each shape method wraps a distance function and a bounding
 * rectangle and hands them to Fill, which turns the distance at each pixel centre into coverage
 * and passes it to Blend. The bounds must reach past the edge, or its soft rim is cut off; the
 * shape methods add one pixel for this. The point builders at the end return outlines that fit
 * Polygon and Polyline.
 */
#include "platform/ui/Painter.h"

#include <algorithm>
#include <cmath>

namespace denim {

namespace {
constexpr float kPi = 3.14159265358979f;
}

namespace Sdf {
float Circle(Vec2 p, Vec2 c, float r) {
  return glm::length(p - c) - r;
}

float Ellipse(Vec2 p, Vec2 c, Vec2 radii) {
  // Scales the ellipse to a unit circle, so both radii must be above zero.
  const Vec2 q = (p - c) / radii;
  const float k = glm::length(q);
  // Distance in units of the smaller radius: good near the edge, where coverage is decided.
  return (k - 1) * std::min(radii.x, radii.y);
}

float Box(Vec2 p, Rect r, float radius) {
  // A radius over half the shorter side is capped: a 40 x 10 box with radius 20 uses 5 and becomes
  // a capsule.
  radius = std::min(radius, std::min(r.width, r.height) * 0.5f);
  const Vec2 half = r.Size() * 0.5f;
  // Measured from the corner of the box shrunk by the radius. For a 10 x 10 box with radius 2, the
  // centre gives q = -3 on both axes and a distance of -3 - 2 = -5.
  const Vec2 q = glm::abs(p - r.Center()) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth) {
  const Vec2 pa = p - a, ba = b - a;
  const float len2 = glm::dot(ba, ba);
  // Position of the nearest point along the segment, 0 at a and 1 at b. The clamp gives round
  // ends; a zero-length segment becomes a disc around a.
  const float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0;
  return glm::length(pa - ba * h) - halfWidth;
}

float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  if (v.size() < 3) return 1e9f;
  // Holds squared distances until the end, so a single square root serves all edges.
  float d = glm::dot(p - v[0], p - v[0]);
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const float len2 = glm::dot(e, e);
    const Vec2 b = w - e * (len2 > 0 ? std::clamp(glm::dot(w, e) / len2, 0.0f, 1.0f) : 0.0f);
    d = std::min(d, glm::dot(b, b));
    // Flips once per edge crossed to the right of p, so an even number of crossings means outside.
    // The first test rejects horizontal edges, which keeps the division below from dividing by
    // zero.
    if ((v[i].y > p.y) != (v[j].y > p.y) &&
        p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
      inside = !inside;
    }
  }
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}
}  // namespace Sdf

void Painter::Blend(int x, int y, Color c, float coverage) {
  const float a = c.a * Clamp01(coverage);
  if (a <= 0) return;
  const Color d = target_.GetPixel(x, y);
  // Source-over with straight alpha. Half coverage of opaque white over opaque black gives alpha 1
  // and grey 0.5; over a clear pixel the colour stays pure white at alpha 0.5, because the mix is
  // divided by outA.
  const float outA = a + d.a * (1 - a);
  if (outA <= 0) return;
  auto mix = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
  target_.SetPixel(x, y, Color(mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA));
}

void Painter::Fill(const Shape& shape, Rect bounds, const Shade& shade) {
  // Rounding outward keeps partly covered pixels, and clipping to the target keeps every pixel
  // passed to Blend inside the texture.
  const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x)));
  const int y0 = std::max(0, static_cast<int>(std::floor(bounds.y)));
  const int x1 = std::min(target_.width(), static_cast<int>(std::ceil(bounds.x + bounds.width)));
  const int y1 = std::min(target_.height(), static_cast<int>(std::ceil(bounds.y + bounds.height)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2 p(x + 0.5f, y + 0.5f);
      // An edge through the pixel centre gives 0.5; coverage is full from half a pixel inside and
      // zero from half a pixel outside.
      const float coverage = Clamp01(0.5f - shape(p));
      if (coverage > 0) Blend(x, y, shade(p), coverage);
    }
  }
}

void Painter::Fill(const Shape& shape, Rect bounds, Color color) {
  Fill(shape, bounds, [color](Vec2) { return color; });
}

void Painter::Fill(const Shape& shape, Color color) {
  Fill(shape, Rect(0, 0, static_cast<float>(target_.width()), static_cast<float>(target_.height())),
       color);
}

void Painter::Circle(Vec2 c, float r, Color color) {
  Fill([=](Vec2 p) { return Sdf::Circle(p, c, r); },
       Rect(c.x - r - 1, c.y - r - 1, 2 * r + 2, 2 * r + 2), color);
}

void Painter::Ring(Vec2 c, float outer, float inner, Color color) {
  Fill([=](Vec2 p) { return Sdf::Subtract(Sdf::Circle(p, c, outer), Sdf::Circle(p, c, inner)); },
       Rect(c.x - outer - 1, c.y - outer - 1, 2 * outer + 2, 2 * outer + 2), color);
}

void Painter::RoundedRect(Rect r, float radius, Color color) {
  Fill([=](Vec2 p) { return Sdf::Box(p, r, radius); },
       Rect(r.x - 1, r.y - 1, r.width + 2, r.height + 2), color);
}

void Painter::Polygon(const std::vector<Vec2>& points, Color color) {
  if (points.size() < 3) return;
  Vec2 lo(1e9f), hi(-1e9f);
  for (Vec2 p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Capturing the points by reference is enough, since Fill finishes before this method returns.
  Fill([&points](Vec2 p) { return Sdf::Polygon(p, points); },
       Rect(lo.x - 1, lo.y - 1, hi.x - lo.x + 2, hi.y - lo.y + 2), color);
}

void Painter::Line(Vec2 a, Vec2 b, float width, Color color) {
  const float h = width * 0.5f;
  const Vec2 lo = glm::min(a, b) - Vec2(h + 1), hi = glm::max(a, b) + Vec2(h + 1);
  Fill([=](Vec2 p) { return Sdf::Segment(p, a, b, h); }, Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y),
       color);
}

void Painter::Polyline(const std::vector<Vec2>& points, float width, Color color, bool closed) {
  if (points.size() < 2) return;
  const float h = width * 0.5f;
  Vec2 lo(1e9f), hi(-1e9f);
  for (Vec2 p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const size_t n = points.size();
  // One pass over the union so overlapping joints are not painted twice.
  Fill(
      [&](Vec2 p) {
        float d = 1e9f;
        for (size_t i = 0; i + 1 < n; ++i)
          d = std::min(d, Sdf::Segment(p, points[i], points[i + 1], h));
        // Joins the last point back to the first; an open line leaves this gap.
        if (closed) d = std::min(d, Sdf::Segment(p, points[n - 1], points[0], h));
        return d;
      },
      Rect(lo.x - h - 1, lo.y - h - 1, hi.x - lo.x + width + 2, hi.y - lo.y + width + 2), color);
}

std::vector<Vec2> StarPoints(Vec2 c, float outer, float inner, int points, float rotation) {
  std::vector<Vec2> out;
  for (int i = 0; i < points * 2; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    // Starts at a quarter turn and alternates outer and inner points. Five points give ten corners
    // 36 degrees apart, at 90, 126, 162 and so on when rotation is 0.
    const float a = kPi / 2 + rotation + static_cast<float>(i) * kPi / static_cast<float>(points);
    out.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return out;
}

std::vector<Vec2> HeartPoints(Vec2 c, float size, int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i < steps; ++i) {
    // Stops one step short of a full turn, as Polygon closes the outline itself and needs no
    // repeated first point.
    const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
    const float x = 16 * std::pow(std::sin(t), 3.0f);
    const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
    // The curve spans about 32 x 29 units, centred a little above its middle.
    out.push_back(c + Vec2(x, y + 2.5f) * (size / 34.0f));
  }
  return out;
}

std::vector<Vec2> ArcPoints(Vec2 c, float r, float fromDeg, float toDeg, int steps) {
  std::vector<Vec2> out;
  // Includes both ends, so there are steps + 1 points: 0 to 90 degrees in 3 steps gives 0, 30, 60
  // and 90. `steps` must not be 0, as the angle is divided by it.
  for (int i = 0; i <= steps; ++i) {
    const float a = glm::radians(fromDeg + (toDeg - fromDeg) * static_cast<float>(i) /
                                               static_cast<float>(steps));
    out.push_back(c + Vec2(std::cos(a), std::sin(a)) * r);
  }
  return out;
}

}  // namespace denim
