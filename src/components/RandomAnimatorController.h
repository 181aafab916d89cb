// Gives its object's Animator a random animation controller from an authored array, before its
// first frame.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/render/AnimationClip.h"

namespace denim {

class RandomAnimatorController : public Component {
 public:
  std::vector<AnimationClipPtr> runtimeAnimatorControllers;  // at least one

  void Start() override;
};

}  // namespace denim
