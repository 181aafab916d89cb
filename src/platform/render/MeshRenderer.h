// Draws a mesh with a material at its object's transform.
#pragma once

#include "platform/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace denim {

class MeshRenderer : public Component {
 public:
  MeshPtr mesh;          // none: nothing drawn
  MaterialPtr material;  // none: a visible magenta placeholder

  // The material this renderer alone uses: cloned from the shared one on first call.
  Material& OwnMaterial();

 private:
  bool ownsMaterial_ = false;
};

}  // namespace denim
