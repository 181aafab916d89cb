// Gives its object's MeshRenderer a random mesh from an authored array, before its first frame.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/render/Mesh.h"

namespace denim {

class RandomMesh : public Component {
 public:
  std::vector<MeshPtr> meshes;  // at least one

  void Start() override;
};

}  // namespace denim
