// Gives its object's MeshRenderer a random material from an authored array, before its first frame.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/render/Material.h"

namespace denim {

class RandomMaterial : public Component {
 public:
  std::vector<MaterialPtr> materials;  // at least one

  void Start() override;
};

}  // namespace denim
