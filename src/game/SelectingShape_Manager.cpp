#include "game/SelectingShape_Manager.h"

#include "ui/UIManager.h"

namespace denim {

void SelectingShape_Manager::StartStepPlaying() {
  isPlaying = true;
  UIManager::instance->EnableSelectingShape();
}

// The sticker preview on the jeans comes with the sticker stage.
void SelectingShape_Manager::SpawnPrefabFromDecalAsset(int) {}

// The lasting skinned decal comes with the sticker stage.
void SelectingShape_Manager::DoneButtonPressed() {}

void SelectingShape_Manager::StepCompleted() {
  isPlaying = false;
  hasDecal = false;
  UIManager::instance->DisableSelectingShape();
}

}  // namespace denim
