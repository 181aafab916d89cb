// A picture projected onto skinned meshes through its object's box: the sticker preview.
// The box is `size` (times the object's scale) around the object; the picture faces the
// object's local +z, like a sign seen from in front, and is cast along local -z onto the faces
// that look back at it. Rebuild() cuts the meshes' current (posed) triangles to the box; the
// cut mesh is skinned like its source, so it stays on the cloth while the model moves between
// rebuilds. Drawn with the picture, by one child object a projected mesh:
//
//   <projector object>
//     "Projection <i>"  SkinnedMeshRenderer of the cut mesh on skinnedMeshes[i]
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/DecalMesh.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace denim {

class SkinnedMeshRenderer;

class DecalProjector : public Component {
 public:
  TexturePtr picture;                                   // shared, never written
  std::vector<Ref<SkinnedMeshRenderer>> skinnedMeshes;  // what the picture falls on
  Vec3 size{0.12f, 0.12f, 0.08f};                       // width, height, depth of the box
  Color color = Color::White();
  DecalBuildSettings build;

  // Projects anew from the box's and the meshes' current placement and pose.
  void Rebuild();
  // The cut mesh on skinnedMeshes[i] since the last Rebuild, or nullptr.
  const Mesh* ProjectedMesh(size_t i) const;
  // The box Rebuild projects through, in the world.
  DecalFrame Frame() const;

 private:
  SkinnedMeshRenderer* Projection(size_t i);

  std::vector<Ref<SkinnedMeshRenderer>> projections_;
  MaterialPtr material_;
};

}  // namespace denim
