#include "platform/render/MeshRenderer.h"

namespace denim {

Material& MeshRenderer::OwnMaterial() {
  if (!material) material = std::make_shared<Material>();
  if (!ownsMaterial_) {
    material = material->Clone();
    ownsMaterial_ = true;
  }
  return *material;
}

}  // namespace denim
