/*
 * Shows the next button as soon as the chooser opens, so the player may go on without picking a
 * colour, and again after each pick, which replaces the jeans material with the one LevelManager
 * holds for that id.
 */
#include "game/JeansColor_Manager.h"

#include "game/LevelManager.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/Vibration.h"
#include "ui/UIManager.h"

namespace denim {

void JeansColor_Manager::StartLevelPlaying() {
  UIManager::instance->ChangeSelectingColorState(true);
  UIManager::instance->ActivateNextButton();
}

void JeansColor_Manager::OnChangeJeansColorPressed(int index) {
  // The lookup throws for an id outside jeansColors before anything changes.
  MaterialPtr material = LevelManager::instance->GetJeansMat(index);
  jeansRenderer->material = std::move(material);
  Vibration::Vibrate(50);
  UIManager::instance->ActivateNextButton();
}

void JeansColor_Manager::StepCompleted() {
  UIManager::instance->ChangeSelectingColorState(false);
  UIManager::instance->DisableColorPalete();
}

}  // namespace denim
