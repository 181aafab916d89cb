// The model the player dresses and that walks the catwalk: its body renderer, its animator and
// the objects shown when it goes on stage.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/Material.h"

namespace denim {

class Animator;
class SkinnedMeshRenderer;

class CharcterHolder : public Component {
 public:
  Ref<Animator> animator;  // starts disabled; enabled for the catwalk
  std::vector<Ref<SceneObject>> objectsToctivate;
  Ref<SkinnedMeshRenderer> bodyRendrer;

  void ChangeBodyMat(MaterialPtr value);
  void ActivateObjcts();
};

}  // namespace denim
