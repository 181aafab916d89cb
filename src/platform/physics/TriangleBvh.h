// A bounding volume hierarchy over a mesh's triangles, for ray casts that visit a few dozen
// triangles instead of all of them. Built once from the positions and indices; the caller
// rebuilds it when the mesh changes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Math.h"

namespace denim {

// Moller-Trumbore, both faces: t along `d`, (u, v) the weights of corners b and c.
bool RayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t, float& u, float& v);

struct TriangleHit {
  float t = 0;
  float u = 0;
  float v = 0;
  int triangle = -1;  // index into the mesh's triangles (indices / 3)
};

class TriangleBvh {
 public:
  // Triangles whose indices point past the positions are left out.
  void Build(std::span<const Vec3> positions, std::span<const uint32_t> indices);
  // The nearest hit with 0 <= t <= maxT, the same one the loop over every triangle finds.
  bool Raycast(Vec3 origin, Vec3 direction, float maxT, TriangleHit& hit) const;
  bool Empty() const { return nodes_.empty(); }
  size_t NodeCount() const { return nodes_.size(); }

 private:
  struct Node {
    Vec3 min;
    uint32_t first;  // leaf: first triangle; inner: the right child (the left is next)
    Vec3 max;
    uint32_t count;  // leaf: triangle count; inner: 0
  };
  struct Tri {
    Vec3 a, e1, e2;
    int index;
  };
  uint32_t BuildNode(uint32_t first, uint32_t count, std::vector<Vec3>& centres, int depth);

  std::vector<Node> nodes_;
  std::vector<Tri> tris_;
};

}  // namespace denim
