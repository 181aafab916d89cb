// The game's single scene, reloaded for every level: the HUD and panels, the start area with
// the second model and her thought bubble, the design position, the catwalk stage, the model,
// the managers, the object pool and the audio manager.
#pragma once

#include "game/AvatarSkins.h"

namespace denim {

void BuildGameScene();

// The model variants and jeans colours, made once per process.
AvatarSkinsPtr GameAvatarSkins();

}  // namespace denim
