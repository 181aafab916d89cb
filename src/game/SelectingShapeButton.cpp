/*
 * Passes a press on to the level with the button's id, then plays the sound.
 */
#include "game/SelectingShapeButton.h"

#include "audio/AudioManagerMain.h"
#include "game/LevelManager.h"

namespace denim {

void SelectingShapeButton::OnButtonPressed() {
  LevelManager::instance->OnSelectShapeButtonPressed(id);
  AudioManagerMain::instance->Play("pop");
}

}  // namespace denim
