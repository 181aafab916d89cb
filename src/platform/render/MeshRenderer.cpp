/*
 * Clones the material when it is not the last clone, so repeated calls return the same copy.
 */
#include "platform/render/MeshRenderer.h"

namespace denim {

Material& MeshRenderer::OwnMaterial() {
  if (!material) material = std::make_shared<Material>();
  if (material.get() != ownMaterial_) {
    material = material->Clone();
    ownMaterial_ = material.get();
  }
  return *material;
}

}  // namespace denim
