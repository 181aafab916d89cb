// The authored overlay of the game scene: the HUD with its labels, progress tracker, stage
// controls and choosers, the reference image, the start control, the end panels, the
// emoji bursts, the white burst and the fade overlay.
#pragma once

#include <vector>

#include "platform/Math.h"

namespace denim {

class Image;
class SceneObject;
class Transform;
class UIManager;

struct HudParts {
  SceneObject* canvas = nullptr;
  UIManager* uiManager = nullptr;
  SceneObject* startButton = nullptr;
  Image* wishJeans = nullptr;  // the reference image's jeans, tinted with the wish
};

// `jeansSwatches`: one colour per jeans colour id, for the chooser's buttons.
HudParts BuildHud(const std::vector<Color>& jeansSwatches);

}  // namespace denim
