// The level's stages, in order.
#pragma once

namespace denim {

namespace GameStages {
enum Value : int { colorJeans = 0, chooseSticker = 1, paintImge = 2, addEffects = 3 };
}
using GameStage = GameStages::Value;

}  // namespace denim
