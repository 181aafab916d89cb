// A triangle mesh placed by its object's transform, hit by Physics::Raycast. The triangles are
// kept in a bounding volume hierarchy, built on the first cast and again when the mesh (or its
// version) changes.
//
// A skinned mesh (bone weights and bind poses) drawn by a SkinnedMeshRenderer on this object
// or one of its parents is hit where it is drawn: in that renderer's current pose, not in the
// bind pose. The tree is rebuilt when the pose moves.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/physics/TriangleBvh.h"
#include "platform/render/Mesh.h"

namespace denim {

class SkinnedMeshRenderer;
struct RaycastHit;

class MeshCollider : public Component {
 public:
  MeshPtr sharedMesh;  // none: never hit

  // A world torn down without hooks (a test, the end of a benchmark) leaves no stale entry.
  ~MeshCollider() override;
  void OnEnable() override;
  void OnDisable() override;

  // The nearest hit along a unit world direction within `maxDistance`; fills `hit`.
  bool Raycast(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit& hit);

  // The enabled colliders on active objects, in the order they were enabled.
  static const std::vector<MeshCollider*>& Enabled();

 private:
  // The mesh hit this cast, posed when skinned, with the tree over it up to date; nullptr
  // for none. `toWorld` is the space its positions are in.
  const Mesh* CurrentShape(Mat4& toWorld);
  SkinnedMeshRenderer* SkinSource();

  TriangleBvh bvh_;
  Mat4 toWorld_{1};  // the placement toLocal_ inverts
  Mat4 toLocal_{1};
  const Mesh* builtFrom_ = nullptr;
  uint64_t builtVersion_ = 0;
  // Skinned: the renderer drawing sharedMesh, the pose the tree was built in, and the posed
  // copy of the mesh.
  Ref<SkinnedMeshRenderer> skin_;
  const Mesh* skinLookedUpFor_ = nullptr;
  int64_t skinLookedUpAt_ = -1;
  std::vector<Mat4> pose_;
  std::vector<Mat4> nextPose_;
  Mesh posed_;
};

}  // namespace denim
