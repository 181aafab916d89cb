// Lasting decals on skinned meshes. CreateDecal casts a ray at the meshes the system manages
// and, where it meets the nearest, cuts their current triangles to the decal's box into a
// skinned decal mesh that carries the cloth's bone weights, so the picture follows the
// skeleton (a sticker on a thigh walks with the thigh). Each decal is a new child object of
// the system's object:
//
//   <system object>
//     "Decal <n>"  SkinnedMeshRenderer: the decal mesh (uv and uv2 both the picture's
//                  coordinates, 0..1), the source's bones, its own material and its own copy
//                  of the picture, so painting one decal changes no other, nor the picture.
//
// The decal object sits at the system's placement with no offset of its own; its mesh is in
// the source mesh's bind space, as skinning needs. A MeshCollider given the decal's
// sharedMesh on it or on a child is hit where the decal is drawn (see MeshCollider).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/DecalMesh.h"
#include "platform/render/Texture.h"

namespace denim {

class SkinnedMeshRenderer;

// What a lasting decal looks like: its picture and the size of its box.
struct DecalType {
  std::string name;
  TexturePtr picture;  // none: a plain white patch
  Color color = Color::White();
  Vec2 size{0.12f, 0.12f};  // width and height of the picture on the cloth, world units
  float depth = 0.08f;      // how far the box reaches into and off the surface
};

class SkinnedDecalSystem : public Component {
 public:
  std::vector<Ref<SkinnedMeshRenderer>> skinnedMeshes;  // what decals are put on
  DecalBuildSettings build;
  // Called with each new decal object right after it is made (renderer, mesh and material
  // in place).
  std::function<void(SceneObject*)> onDecalObjectCreated;

  // A decal of `type` where the ray first meets the managed meshes, its picture's up along
  // `up`. The new object, or nullptr (nothing made, no hook called) when the ray misses or
  // the box holds no faces turned to the ray.
  SceneObject* CreateDecal(const DecalType& type, Vec3 rayOrigin, Vec3 rayDirection, Vec3 up);

  int DecalCount() const { return created_; }

 private:
  int created_ = 0;
};

}  // namespace denim
