#include "platform/physics/Physics.h"

#include <cmath>

#include "platform/physics/MeshCollider.h"
#include "platform/SceneObject.h"

namespace denim {

namespace {
// Moller-Trumbore; t along the ray, (u, v) the barycentric weights of corners 1 and 2.
bool RayTriangle(Vec3 o, Vec3 d, Vec3 a, Vec3 b, Vec3 c, float& t, float& u, float& v) {
  const Vec3 e1 = b - a;
  const Vec3 e2 = c - a;
  const Vec3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  if (std::abs(det) < 1e-12f) return false;  // parallel; both faces count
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

Vec2 Corner(const std::vector<Vec2>& uvs, uint32_t i) { return i < uvs.size() ? uvs[i] : Vec2(0); }
}  // namespace

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance) {
  const float len = glm::length(direction);
  if (len < 1e-12f) return false;
  const Vec3 dir = direction / len;
  bool found = false;
  float best = maxDistance;
  for (MeshCollider* c : MeshCollider::Enabled()) {
    const Mesh* m = c->sharedMesh.get();
    if (!m || c->gameObject()->IsMarkedForDestroy()) continue;
    // Test in the collider's space; distances are measured back in the world.
    const Mat4 toWorld = c->transform()->LocalToWorld();
    const Mat4 toLocal = glm::inverse(toWorld);
    const Vec3 lo = Vec3(toLocal * Vec4(origin, 1));
    const Vec3 ld = Vec3(toLocal * Vec4(dir, 0));
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const uint32_t i0 = m->indices[i], i1 = m->indices[i + 1], i2 = m->indices[i + 2];
      if (i0 >= m->positions.size() || i1 >= m->positions.size() || i2 >= m->positions.size()) {
        continue;
      }
      float t, u, v;
      const Vec3 a = m->positions[i0], b = m->positions[i1], cc = m->positions[i2];
      if (!RayTriangle(lo, ld, a, b, cc, t, u, v)) continue;
      const Vec3 worldPoint = Vec3(toWorld * Vec4(lo + ld * t, 1));
      const float dist = glm::length(worldPoint - origin);
      if (dist > best) continue;
      best = dist;
      found = true;
      const float w = 1 - u - v;
      hit.point = worldPoint;
      hit.distance = dist;
      hit.collider = c;
      hit.object = c->gameObject();
      hit.triangleIndex = static_cast<int>(i / 3);
      hit.normal = glm::normalize(Vec3(toWorld * Vec4(glm::cross(b - a, cc - a), 0)));
      hit.textureCoord = Corner(m->uv, i0) * w + Corner(m->uv, i1) * u + Corner(m->uv, i2) * v;
      hit.textureCoord2 = Corner(m->uv2, i0) * w + Corner(m->uv2, i1) * u + Corner(m->uv2, i2) * v;
    }
  }
  return found;
}

}  // namespace denim
