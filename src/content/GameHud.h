// The authored overlay of the game scene: the HUD with its labels, progress tracker, stage
// controls and choosers, the reference image, the start control, the emoji bursts and the
// white burst; the end panels; the fade overlay.
#pragma once

#include <vector>

#include "platform/Math.h"

namespace denim {

class Image;
class SceneObject;
class Transform;
class UIManager;

// Three root canvases, drawn in this order: "HUD" (carries UIManager; the share panel hides
// it for its photo), "EndPanels" (the share and win panels) and "FadeOverlay" (the fade).
struct HudParts {
  SceneObject* canvas = nullptr;  // the HUD root
  UIManager* uiManager = nullptr;
  SceneObject* endPanels = nullptr;
  SceneObject* startButton = nullptr;
  Image* wishJeans = nullptr;  // the reference image's jeans, tinted with the wish
};

// `jeansSwatches`: one colour per jeans colour id, for the chooser's buttons.
HudParts BuildHud(const std::vector<Color>& jeansSwatches);

}  // namespace denim
