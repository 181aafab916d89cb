// The sticker placement stage: a sticker press puts a preview on the jeans, the player drags
// it, and done turns it into a lasting decal.
#pragma once

#include "platform/Component.h"

namespace denim {

class SelectingShape_Manager : public Component {
 public:
  bool isPlaying = false;
  bool hasDecal = false;
  int lastId = 0;

  void StartStepPlaying();
  void SpawnPrefabFromDecalAsset(int id);
  void DoneButtonPressed();
  void StepCompleted();
};

}  // namespace denim
