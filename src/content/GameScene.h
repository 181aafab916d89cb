// The game's single scene, reloaded for every level: the HUD and panels, the start area with
// the second model and her thought bubble, the design position, the catwalk stage, the model,
// the managers, the object pool and the audio manager.
//
// The places stand in a row along -x, each with its own camera placement looking along +z:
// the catwalk stage at the origin (the model's on-stage burst plays at world (0, 0.75, 1),
// in front of its camera), the design position at x = -16 and the start area at x = -32.
// The overlay has three root canvases: "HUD" (UIManager), "EndPanels" and "FadeOverlay".
#pragma once

#include "game/AvatarSkins.h"

namespace denim {

void BuildGameScene();

// The model variants and jeans colours, made once per process.
AvatarSkinsPtr GameAvatarSkins();

}  // namespace denim
