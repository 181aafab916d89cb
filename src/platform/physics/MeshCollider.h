// A triangle mesh placed by its object's transform, hit by Physics::Raycast.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/render/Mesh.h"

namespace denim {

class MeshCollider : public Component {
 public:
  MeshPtr sharedMesh;  // none: never hit

  void OnEnable() override;
  void OnDisable() override;

  // The enabled colliders on active objects, in the order they were enabled.
  static const std::vector<MeshCollider*>& Enabled();
};

}  // namespace denim
