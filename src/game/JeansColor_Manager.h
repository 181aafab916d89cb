// The jeans colour stage: opens and closes the chooser and recolours the jeans.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class SkinnedMeshRenderer;

class JeansColor_Manager : public Component {
 public:
  Ref<SkinnedMeshRenderer> jeansRenderer;

  void StartLevelPlaying();
  void OnChangeJeansColorPressed(int index);
  void StepCompleted();
};

}  // namespace denim
