// Draws a mesh deformed by a skeleton of Transforms (linear blend skinning on the CPU).
// Skinned vertices are in this object's local space, like the mesh's bind pose.
#pragma once

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace denim {

class SkinnedMeshRenderer : public Component {
 public:
  MeshPtr sharedMesh;                 // the bind-pose mesh with weights and bind poses
  MaterialPtr material;               // none: a visible magenta placeholder
  std::vector<Ref<Transform>> bones;  // one a bind pose; a dead bone keeps the bind pose
  Ref<Transform> rootBone;            // informational; skinning is relative to this object

  Material& OwnMaterial();

  // The current skinned vertices (positions, normals, both UV sets, indices, weights) into
  // `out`, in this object's local space. Cost: one skinning pass over the mesh.
  void BakeMesh(Mesh& out);
  // Skins into the renderer's own mesh, at most once a frame; the renderer calls it.
  const Mesh* SkinnedForFrame(int64_t frame);
  // The box around the current skinned vertices in the world (all zero without a mesh).
  // Cost: one skinning pass over the mesh.
  Bounds WorldBounds();
  // Bone i's current matrix: this object's local space from bone i's bind space.
  void CurrentSkin(std::vector<Mat4>& out) const;

 private:
  Mesh skinned_;
  int64_t skinnedFrame_ = -1;
  std::vector<Mat4> skin_;      // the pose skinned_ holds
  std::vector<Mat4> nextSkin_;  // this frame's, compared with it
  std::weak_ptr<Mesh> skinnedFrom_;
  uint64_t skinnedVersion_ = 0;
  // The copy OwnMaterial made; a material assigned since then is shared again and is
  // cloned on the next call, so a shared material is never written through.
  const Material* ownMaterial_ = nullptr;
};

}  // namespace denim
