// A 2D edge collider as data: a polyline of points in the object's local xy plane. Nothing
// collides with it yet; scenes and tests read its points, trigger flag and the object's tag.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class EdgeCollider2D : public Component {
 public:
  // A new collider is one unit-long edge along x, as an editor would make it.
  std::vector<Vec2> points{{-0.5f, 0}, {0.5f, 0}};
  bool isTrigger = false;
  int pointCount() const { return static_cast<int>(points.size()); }
};

}  // namespace denim
