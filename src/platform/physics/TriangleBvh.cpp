#include "platform/physics/TriangleBvh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace denim {

namespace {
constexpr uint32_t kLeafSize = 4;
constexpr int kBins = 12;
constexpr int kMaxDepth = 48;

// The one triangle test; the tree and the plain loop share it, so they agree to the bit.
inline bool Intersect(Vec3 o, Vec3 d, Vec3 a, Vec3 e1, Vec3 e2, float& t, float& u, float& v) {
  const Vec3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  if (std::abs(det) < 1e-12f) return false;  // parallel to the plane
  const float inv = 1.0f / det;
  const Vec3 s = o - a;
  u = glm::dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const Vec3 q = glm::cross(s, e1);
  v = glm::dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = glm::dot(e2, q) * inv;
  return t >= 0;
}

struct Box {
  Vec3 min{std::numeric_limits<float>::max()};
  Vec3 max{-std::numeric_limits<float>::max()};
  void Grow(Vec3 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  void Grow(const Box& b) {
    min = glm::min(min, b.min);
    max = glm::max(max, b.max);
  }
  float Area() const {
    const Vec3 e = glm::max(max - min, Vec3(0));
    return e.x * e.y + e.y * e.z + e.z * e.x;
  }
};

// Entry distance of the ray into the box, or > tMax when it misses.
// `oi` is the origin times `inv`, so each slab is one multiply-add.
inline float BoxEntry(const Vec3& min, const Vec3& max, Vec3 oi, Vec3 inv, float tMax) {
  const Vec3 t0 = min * inv - oi;
  const Vec3 t1 = max * inv - oi;
  const Vec3 lo = glm::min(t0, t1), hi = glm::max(t0, t1);
  const float enter = std::max(std::max(lo.x, lo.y), std::max(lo.z, 0.0f));
  const float leave = std::min(std::min(hi.x, hi.y), std::min(hi.z, tMax));
  return enter <= leave ? enter : std::numeric_limits<float>::infinity();
}

// A direction component of zero would give 0 * inf; a tiny stand-in keeps the slabs finite.
inline float SafeInverse(float d) {
  constexpr float kTiny = 1e-20f;
  if (std::abs(d) < kTiny) d = std::signbit(d) ? -kTiny : kTiny;
  return 1.0f / d;
}
}  // namespace

bool RayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t, float& u, float& v) {
  return Intersect(o, d, a, b - a, c - a, t, u, v);
}

void TriangleBvh::Build(std::span<const Vec3> positions, std::span<const uint32_t> indices) {
  nodes_.clear();
  tris_.clear();
  std::vector<Vec3> centres;
  const size_t n = positions.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
    if (i0 >= n || i1 >= n || i2 >= n) continue;
    const Vec3 a = positions[i0], b = positions[i1], c = positions[i2];
    tris_.push_back({a, b - a, c - a, static_cast<int>(i / 3)});
    centres.push_back((a + b + c) / 3.0f);
  }
  if (tris_.empty()) return;
  nodes_.reserve(tris_.size() * 2 / kLeafSize + 1);
  BuildNode(0, static_cast<uint32_t>(tris_.size()), centres, 0);
}

uint32_t TriangleBvh::BuildNode(uint32_t first, uint32_t count, std::vector<Vec3>& centres,
                                int depth) {
  const uint32_t self = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({});
  Box box, cbox;
  for (uint32_t i = first; i < first + count; ++i) {
    const Tri& t = tris_[i];
    box.Grow(t.a);
    box.Grow(t.a + t.e1);
    box.Grow(t.a + t.e2);
    cbox.Grow(centres[i]);
  }
  // A hair of padding so rays along a face or an edge are never culled by rounding.
  const Vec3 pad = (box.max - box.min) * 1e-5f + Vec3(1e-7f);
  auto leaf = [&] {
    nodes_[self] = {box.min - pad, first, box.max + pad, count};
    return self;
  };
  if (count <= kLeafSize || depth >= kMaxDepth) return leaf();
  const Vec3 ext = cbox.max - cbox.min;
  const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
  if (ext[axis] <= 0) return leaf();  // all centres in one spot

  // Binned surface area heuristic along the widest axis of the centres.
  Box bins[kBins];
  uint32_t binCount[kBins] = {};
  const float scale = kBins / ext[axis];
  auto binOf = [&](uint32_t i) {
    return std::min(kBins - 1, static_cast<int>((centres[i][axis] - cbox.min[axis]) * scale));
  };
  for (uint32_t i = first; i < first + count; ++i) {
    const int b = binOf(i);
    const Tri& t = tris_[i];
    bins[b].Grow(t.a);
    bins[b].Grow(t.a + t.e1);
    bins[b].Grow(t.a + t.e2);
    ++binCount[b];
  }
  float leftArea[kBins - 1];
  uint32_t leftCount[kBins - 1];
  Box acc;
  uint32_t accCount = 0;
  for (int i = 0; i < kBins - 1; ++i) {
    acc.Grow(bins[i]);
    accCount += binCount[i];
    leftArea[i] = acc.Area();
    leftCount[i] = accCount;
  }
  acc = Box{};
  accCount = 0;
  float bestCost = std::numeric_limits<float>::max();
  int bestSplit = -1;
  for (int i = kBins - 1; i > 0; --i) {
    acc.Grow(bins[i]);
    accCount += binCount[i];
    if (leftCount[i - 1] == 0 || accCount == 0) continue;
    const float cost = leftArea[i - 1] * static_cast<float>(leftCount[i - 1]) +
                       acc.Area() * static_cast<float>(accCount);
    if (cost < bestCost) {
      bestCost = cost;
      bestSplit = i;
    }
  }
  if (bestSplit < 0) return leaf();
  // Partition in place, triangles and their centres together.
  uint32_t mid = first;
  for (uint32_t i = first; i < first + count; ++i) {
    if (binOf(i) < bestSplit) {
      std::swap(tris_[i], tris_[mid]);
      std::swap(centres[i], centres[mid]);
      ++mid;
    }
  }
  BuildNode(first, mid - first, centres, depth + 1);
  const uint32_t right = BuildNode(mid, first + count - mid, centres, depth + 1);
  nodes_[self] = {box.min - pad, right, box.max + pad, 0};
  return self;
}

bool TriangleBvh::Raycast(Vec3 origin, Vec3 direction, float maxT, TriangleHit& hit) const {
  if (nodes_.empty()) return false;
  const Vec3 inv(SafeInverse(direction.x), SafeInverse(direction.y), SafeInverse(direction.z));
  const Vec3 oi = origin * inv;
  float best = maxT;
  bool found = false;
  uint32_t stack[2 * kMaxDepth + 2];
  int top = 0;
  if (BoxEntry(nodes_[0].min, nodes_[0].max, oi, inv, best) > best) return false;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    if (node.count > 0) {
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        const Tri& tri = tris_[i];
        float t, u, v;
        if (!Intersect(origin, direction, tri.a, tri.e1, tri.e2, t, u, v) || t > best) continue;
        // Equal distances (a shared edge) keep the lower triangle, as a plain loop would.
        if (t == best && found && tri.index > hit.triangle) continue;
        best = t;
        found = true;
        hit = {t, u, v, tri.index};
      }
      continue;
    }
    const uint32_t left = static_cast<uint32_t>(&node - nodes_.data()) + 1, right = node.first;
    const float tl = BoxEntry(nodes_[left].min, nodes_[left].max, oi, inv, best);
    const float tr = BoxEntry(nodes_[right].min, nodes_[right].max, oi, inv, best);
    // The nearer child is visited first, so far boxes are mostly culled by `best`.
    const bool hitL = tl <= best, hitR = tr <= best;
    if (hitL && hitR) {
      stack[top++] = tl <= tr ? right : left;
      stack[top++] = tl <= tr ? left : right;
    } else if (hitL) {
      stack[top++] = left;
    } else if (hitR) {
      stack[top++] = right;
    }
  }
  return found;
}

}  // namespace denim
