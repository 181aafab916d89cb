#include "platform/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace denim {

namespace {
constexpr float kPi = 3.14159265358979f;

Vec2 UvAt(Rect r, Vec2 uvMin, Vec2 uvMax, Vec2 p) {
  const float fx = r.width != 0 ? (p.x - r.x) / r.width : 0;
  const float fy = r.height != 0 ? (p.y - r.y) / r.height : 0;
  return uvMin + (uvMax - uvMin) * Vec2(fx, fy);
}

void Quad(std::vector<UiGeomVertex>& out, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1,
          bool solid = false) {
  const UiGeomVertex a{p0, uv0, solid}, b{{p1.x, p0.y}, {uv1.x, uv0.y}, solid}, c{p1, uv1, solid},
      d{{p0.x, p1.y}, {uv0.x, uv1.y}, solid};
  out.insert(out.end(), {a, b, c, a, c, d});
}

// A bilinear read takes the texels around its point, less than this far from it along an
// axis (texel units): solid parts keep this much clear of the texels that are not.
constexpr float kBilinearReach = 1.0f;

// The point where a ray from the centre of `r` at `angle` (radians, 0 = +x, counter-clockwise)
// leaves the rectangle.
Vec2 BoundaryAt(Rect r, float angle) {
  const Vec2 c = r.Center();
  const Vec2 dir(std::cos(angle), std::sin(angle));
  const float hx = r.width * 0.5f, hy = r.height * 0.5f;
  float t = 1e30f;
  if (std::abs(dir.x) > 1e-6f) t = std::min(t, hx / std::abs(dir.x));
  if (std::abs(dir.y) > 1e-6f) t = std::min(t, hy / std::abs(dir.y));
  return c + dir * t;
}
}  // namespace

std::vector<UiGeomVertex> SimpleGeometry(Rect r, Vec2 uvMin, Vec2 uvMax) {
  std::vector<UiGeomVertex> out;
  Quad(out, r.Min(), r.Max(), uvMin, uvMax);
  return out;
}

std::vector<UiGeomVertex> FilledGeometry(Rect r, Vec2 uvMin, Vec2 uvMax, FillMethod method,
                                         int origin, bool clockwise, float amount) {
  amount = Clamp01(amount);
  std::vector<UiGeomVertex> out;
  if (amount <= 0) return out;
  if (method != FillMethod::Radial360) {
    Rect part = r;
    const bool horizontal = method == FillMethod::Horizontal;
    if (horizontal) {
      part.width = r.width * amount;
      if (origin == 1) part.x = r.x + r.width - part.width;
    } else {
      part.height = r.height * amount;
      if (origin == 1) part.y = r.y + r.height - part.height;
    }
    Quad(out, part.Min(), part.Max(), UvAt(r, uvMin, uvMax, part.Min()),
         UvAt(r, uvMin, uvMax, part.Max()));
    return out;
  }
  // Radial: a fan from the centre, from the origin's direction, cut at the rectangle's edge.
  static constexpr float kOriginAngle[4] = {-kPi / 2, 0, kPi / 2, kPi};
  const float start = kOriginAngle[std::clamp(origin, 0, 3)];
  const float sweep = amount * 2 * kPi * (clockwise ? -1.0f : 1.0f);
  std::vector<float> angles{start};
  // Corner angles between start and the end, so every fan slice lies along one edge.
  const Vec2 half(r.width * 0.5f, r.height * 0.5f);
  const float cornerAngles[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x),
                                 std::atan2(-half.y, -half.x), std::atan2(-half.y, half.x)};
  std::vector<float> between;
  for (float ca : cornerAngles) {
    for (int turn = -2; turn <= 2; ++turn) {
      const float a = ca + static_cast<float>(turn) * 2 * kPi;
      const float rel = (a - start) / sweep;
      if (rel > 0 && rel < 1) between.push_back(a);
    }
  }
  std::sort(between.begin(), between.end(),
            [&](float a, float b) { return (a - start) / sweep < (b - start) / sweep; });
  angles.insert(angles.end(), between.begin(), between.end());
  angles.push_back(start + sweep);
  const Vec2 c = r.Center();
  const Vec2 cuv = UvAt(r, uvMin, uvMax, c);
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    const Vec2 a = BoundaryAt(r, angles[i]), b = BoundaryAt(r, angles[i + 1]);
    out.push_back({c, cuv});
    out.push_back({a, UvAt(r, uvMin, uvMax, a)});
    out.push_back({b, UvAt(r, uvMin, uvMax, b)});
  }
  return out;
}

std::vector<UiGeomVertex> SlicedGeometry(Rect r, Vec2 uvMin, Vec2 uvMax, Vec4 border,
                                         Vec2 spritePixels, float borderScale, bool solidCentre,
                                         Vec4 solidInset) {
  if (spritePixels.x <= 0 || spritePixels.y <= 0) return SimpleGeometry(r, uvMin, uvMax);
  Vec4 b = border * borderScale;
  // Shrink the borders evenly when the rectangle cannot hold both.
  const float sx = b.x + b.z > r.width && b.x + b.z > 0 ? r.width / (b.x + b.z) : 1;
  const float sy = b.y + b.w > r.height && b.y + b.w > 0 ? r.height / (b.y + b.w) : 1;
  b.x *= sx;
  b.z *= sx;
  b.y *= sy;
  b.w *= sy;
  const Vec2 uvSize = uvMax - uvMin;
  const float xs[4] = {r.x, r.x + b.x, r.x + r.width - b.z, r.x + r.width};
  const float ys[4] = {r.y, r.y + b.y, r.y + r.height - b.w, r.y + r.height};
  const float us[4] = {uvMin.x, uvMin.x + uvSize.x * border.x / spritePixels.x,
                       uvMax.x - uvSize.x * border.z / spritePixels.x, uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + uvSize.y * border.y / spritePixels.y,
                       uvMax.y - uvSize.y * border.w / spritePixels.y, uvMax.y};
  // Where an edge patch turns solid, as a fraction of it from the outer edge: past the inset
  // by a bilinear read's reach. 1: not at all.
  auto solidFrom = [](float inset, float patch) {
    return inset > 0 && inset + kBilinearReach < patch ? (inset + kBilinearReach) / patch : 1.0f;
  };
  if (!solidCentre) solidInset = Vec4(0);  // the edges' solid parts read into the middle
  const float from[4] = {solidFrom(solidInset.x, border.x), solidFrom(solidInset.y, border.y),
                         solidFrom(solidInset.z, border.z), solidFrom(solidInset.w, border.w)};
  std::vector<UiGeomVertex> out;
  // An edge patch split across `axis` (0: x, 1: y) at `f` of the way from `p0` to `p1`; the part
  // towards p1 is solid.
  auto splitPatch = [&](Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, int axis, float f) {
    Vec2 outerEnd = p1, outerEndUv = uv1, solidStart = p0, solidStartUv = uv0;
    outerEnd[axis] = solidStart[axis] = glm::mix(p0[axis], p1[axis], f);
    outerEndUv[axis] = solidStartUv[axis] = glm::mix(uv0[axis], uv1[axis], f);
    Quad(out, p0, outerEnd, uv0, outerEndUv);
    Quad(out, solidStart, p1, solidStartUv, uv1, true);
  };
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      const Vec2 p0(xs[i], ys[j]), p1(xs[i + 1], ys[j + 1]);
      const Vec2 uv0(us[i], vs[j]), uv1(us[i + 1], vs[j + 1]);
      if (i == 1 && j == 1) {
        Quad(out, p0, p1, uv0, uv1, solidCentre);
      } else if (i == 0 && j == 1 && from[0] < 1) {
        splitPatch(p0, p1, uv0, uv1, 0, from[0]);
      } else if (i == 1 && j == 0 && from[1] < 1) {
        splitPatch(p0, p1, uv0, uv1, 1, from[1]);
      } else if (i == 2 && j == 1 && from[2] < 1) {  // outer edge at p1: split from the far end
        splitPatch(p1, p0, uv1, uv0, 0, from[2]);
      } else if (i == 1 && j == 2 && from[3] < 1) {
        splitPatch(p1, p0, uv1, uv0, 1, from[3]);
      } else {
        Quad(out, p0, p1, uv0, uv1);
      }
    }
  }
  return out;
}

Rect SolidCore(const std::vector<UiGeomVertex>& v) {
  // Quads come as two triangles, six vertices; one that is solid all through and whose
  // triangles add up to its bounds is kept.
  std::vector<Rect> quads;
  for (size_t i = 0; i + 6 <= v.size(); i += 6) {
    Vec2 lo(1e30f), hi(-1e30f);
    bool solid = true;
    float triangles = 0;
    for (size_t k = i; k < i + 6; ++k) {
      solid = solid && v[k].solid;
      lo = glm::min(lo, v[k].pos);
      hi = glm::max(hi, v[k].pos);
      if ((k - i) % 3 != 0) continue;
      const Vec2 a = v[k + 1].pos - v[k].pos, b = v[k + 2].pos - v[k].pos;
      triangles += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    const Rect r(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    const float area = r.width * r.height;
    if (!solid || area <= 0 || std::abs(triangles - area) > area * 1e-4f) continue;
    quads.push_back(r);
  }
  if (quads.empty()) return {};
  const Rect seed = *std::max_element(quads.begin(), quads.end(), [](const Rect& a, const Rect& b) {
    return a.width * a.height < b.width * b.height;
  });
  auto near = [](float a, float b) { return std::abs(a - b) <= 1e-3f * (1 + std::abs(a)); };
  // Grows `r` along `axis` (0: x, 1: y) by quads of the same span across it that touch its ends.
  auto grow = [&](Rect r, int axis) {
    for (bool grew = true; grew;) {
      grew = false;
      for (const Rect& q : quads) {
        const Vec2 qLo = q.Min(), qHi = q.Max(), rLo = r.Min(), rHi = r.Max();
        const int across = 1 - axis;
        if (!near(qLo[across], rLo[across]) || !near(qHi[across], rHi[across])) continue;
        Vec2 lo = rLo, hi = rHi;
        if (near(qHi[axis], rLo[axis]))
          lo[axis] = qLo[axis];
        else if (near(qLo[axis], rHi[axis]))
          hi[axis] = qHi[axis];
        else
          continue;
        r = Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        grew = true;
      }
    }
    return r;
  };
  const Rect alongX = grow(seed, 0), alongY = grow(seed, 1);
  return alongX.width * alongX.height >= alongY.width * alongY.height ? alongX : alongY;
}

Rect FitAspect(Rect r, Vec2 spriteSize) {
  if (spriteSize.x <= 0 || spriteSize.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  const float aspect = spriteSize.x / spriteSize.y;
  Rect out = r;
  if (r.width / r.height > aspect) {
    out.width = r.height * aspect;
    out.x = r.x + (r.width - out.width) * 0.5f;
  } else {
    out.height = r.width / aspect;
    out.y = r.y + (r.height - out.height) * 0.5f;
  }
  return out;
}

float TriangleArea(const std::vector<UiGeomVertex>& v) {
  float area = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 a = v[i + 1].pos - v[i].pos, b = v[i + 2].pos - v[i].pos;
    area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}

bool ScreenToLocal(const Mat4& m, Vec2 screen, Vec2& local) {
  // The element's plane is its local z = 0; solve the 2D affine part.
  const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-9f) return false;
  const Vec2 p = screen - Vec2(m[3][0], m[3][1]);
  local = {(d * p.x - b * p.y) / det, (-c * p.x + a * p.y) / det};
  return true;
}

bool HitsRect(const Mat4& m, Rect local, Vec2 screen) {
  Vec2 p;
  if (!ScreenToLocal(m, screen, p)) return false;
  return p.x >= local.x && p.y >= local.y && p.x <= local.x + local.width &&
         p.y <= local.y + local.height;
}

float ClampSliderValue(float v, float minValue, float maxValue, bool wholeNumbers) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float SliderValueAt(Rect r, float localX, float minValue, float maxValue, bool wholeNumbers) {
  const float f = r.width > 0 ? Clamp01((localX - r.x) / r.width) : 0;
  return ClampSliderValue(minValue + (maxValue - minValue) * f, minValue, maxValue, wholeNumbers);
}

int HorizontalOf(TextAnchor anchor) {
  return static_cast<int>(anchor) % 3 - 1;
}

Vec2 AlignIn(Rect r, Vec2 size, TextAnchor anchor) {
  const int h = HorizontalOf(anchor);
  const int v = static_cast<int>(anchor) / 3;  // 0 upper, 1 middle, 2 lower
  const float x = h < 0 ? r.x : (h == 0 ? r.x + (r.width - size.x) * 0.5f : r.x + r.width - size.x);
  const float y =
      v == 2 ? r.y : (v == 1 ? r.y + (r.height - size.y) * 0.5f : r.y + r.height - size.y);
  return {x, y};
}

}  // namespace denim
