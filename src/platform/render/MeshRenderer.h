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
  // The copy OwnMaterial made; a material assigned since then is shared again and is
  // cloned on the next call, so a shared material is never written through.
  const Material* ownMaterial_ = nullptr;
};

}  // namespace denim
