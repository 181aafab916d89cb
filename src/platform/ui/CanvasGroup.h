// Group opacity and input switches over a UI subtree: `alpha` multiplies the opacity of
// everything under it (nested groups multiply), `interactable` false makes the controls
// under it ignore presses, `blocksRaycasts` false lets pointer hits pass through.
#pragma once

#include "platform/Component.h"

namespace denim {

class CanvasGroup : public Component {
 public:
  float alpha = 1;  // 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;  // starts a fresh group: the groups above don't apply
};

}  // namespace denim
