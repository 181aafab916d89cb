// Physics queries: the nearest mesh collider along a ray (both faces of a triangle count), with
// the hit's texture coordinates in both UV sets interpolated from the triangle's corners.
#pragma once

#include "platform/Math.h"

namespace denim {

class MeshCollider;
class SceneObject;

struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  MeshCollider* collider = nullptr;
  SceneObject* object = nullptr;  // the collider's object
  Vec2 textureCoord{0, 0};        // first UV set
  Vec2 textureCoord2{0, 0};       // second UV set
  int triangleIndex = -1;
};

class Physics {
 public:
  // The nearest hit within `maxDistance` along `direction` (need not be unit length).
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f);
};

}  // namespace denim
