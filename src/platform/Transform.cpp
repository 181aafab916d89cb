/*
 * Computes world placement by walking the parent chain on each call, and writes it back as local
 * values. Only the local values and the links are stored, so nothing needs refreshing when an
 * ancestor moves. The setters undo the parent's share first, and SetParent builds on them to keep
 * an object in place while its links change.
 */
#include "platform/Transform.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace denim {

Mat4 Transform::LocalMatrix() const {
  // A point is scaled first, then rotated, then moved.
  Mat4 m = glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

Mat4 Transform::LocalToWorld() const {
  Mat4 m = LocalMatrix();
  for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

Vec3 Transform::Position() const {
  if (!parent_) return localPosition;
  return Vec3(parent_->LocalToWorld() * Vec4(localPosition, 1));
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? Vec3(parent_->WorldToLocal() * Vec4(world, 1)) : world;
}

Quat Transform::Rotation() const {
  Quat q = localRotation;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation * q;
  return q;
}

void Transform::SetRotation(Quat world) {
  localRotation = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
}

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale;
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale;
  return s;
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
  const Vec3 dir = worldTarget - Position();
  // Normalizing a near-zero direction would divide by almost nothing, so the rotation stays as it
  // is.
  if (glm::length(dir) < 1e-6f) return;
  // quatLookAtLH gives a rotation whose +z points along dir.
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const {
  const size_t slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject()->name != head) continue;
    if (slash == std::string::npos) return c;
    // With "a/b", a first child "a" that lacks a "b" does not end the search; later siblings named
    // "a" are tried too.
    if (Transform* t = c->Find(path.substr(slash + 1))) return t;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* p = this; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  s.push_back(this);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // Read before the links change, since all three depend on the old parent chain.
  const Vec3 pos = Position();
  const Quat rot = Rotation();
  const Vec3 scale = LossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    const Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
    // World scale 6 under a parent scale of 2 gives local 3. An axis on which the parent's scale
    // is 0 cannot be divided, so it takes the world scale as its local one.
    localScale = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                      ps.z != 0 ? scale.z / ps.z : scale.z);
  }
  if (World* w = World::CurrentOrNull()) w->OnHierarchyChanged(owner_);
}

}  // namespace denim
