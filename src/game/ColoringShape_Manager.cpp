#include "game/ColoringShape_Manager.h"

namespace denim {

// The brush, the palette and the camera glide come with the painting stage.
void ColoringShape_Manager::StartLevelPlaying() {}

// Closing the brush stage comes with the painting stage.
void ColoringShape_Manager::StepCompleted() {}

// The brush colour comes with the painting stage.
void ColoringShape_Manager::ChangeColor(Color) {}

}  // namespace denim
