// Pictures of the game's own screens, on top of the shared Pictures: the progress tracker's
// stage states. Made once per process.
#pragma once

#include "platform/render/Sprite.h"

namespace denim {

struct GameArt {
  static SpritePtr StageTodo();  // a pale disc: a stage not reached yet
  static SpritePtr StageIn();    // a bright disc with a white rim: the stage under way
  static SpritePtr StageDone();  // a mint disc with a tick
  static SpritePtr SoftDot();    // a soft white dot for flashes and bursts
};

}  // namespace denim
