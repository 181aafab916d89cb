/*
 * Tries a ray on the enabled mesh colliders in turn, shortening its reach to each hit, so a later
 * hit is never farther. The direction is normalised first; a miss leaves hit untouched.
 */
#include "platform/physics/Physics.h"

#include "platform/SceneObject.h"
#include "platform/physics/MeshCollider.h"

namespace denim {

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  const float len = glm::length(direction);
  if (len < 1e-12f) return false;
  const Vec3 dir = direction / len;
  bool found = false;
  float best = maxDistance;
  RaycastHit candidate;
  for (MeshCollider* c : MeshCollider::Enabled()) {
    if (c->gameObject()->IsMarkedForDestroy()) continue;
    if (!c->Raycast(origin, dir, best, candidate)) continue;
    best = candidate.distance;
    hit = candidate;
    found = true;
  }
  return found;
}

}  // namespace denim
