// The placement of a scene object: local position, rotation and scale under a parent.
// World values are computed from the parent chain on demand.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace denim {

class SceneObject;

class Transform : public Object {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

  SceneObject* gameObject() const { return owner_; }

  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  // Degrees, about z, then x, then y.
  Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
  void SetEulerAngles(Vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
  Vec3 LocalEulerAngles() const { return EulerFromQuat(localRotation); }
  void SetLocalEulerAngles(Vec3 degrees) { localRotation = QuatFromEuler(degrees); }
  // Scale as seen in the world, ignoring any skew from rotated parents.
  Vec3 LossyScale() const;

  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }

  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  Vec3 TransformPoint(Vec3 local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
  Vec3 InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }
  void LookAt(Vec3 worldTarget, Vec3 up = {0, 1, 0});

  Transform* Parent() const { return parent_; }
  // Re-hangs this transform under `parent` (nullptr: the scene root). With
  // `worldPositionStays` the world placement is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  // A direct child by object name, or a path "a/b/c".
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetAsLastSibling();

 private:
  friend class World;
  void DetachFromParent();

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace denim
