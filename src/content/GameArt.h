// Pictures of the game's own screens, on top of the shared Pictures: the progress tracker's
// stage states, the win panel's rays, glow and twinkle, the runway's running lights. Made once per
// process.
#pragma once

#include "platform/render/Sprite.h"

namespace denim {

struct GameArt {
  static SpritePtr StageTodo();  // a pale disc: a stage not reached yet
  static SpritePtr StageIn();    // a bright disc with a white rim: the stage under way
  static SpritePtr StageDone();  // a mint disc with a tick
  static SpritePtr SoftDot();    // a soft white dot for flashes and bursts
  static SpritePtr Rays();       // soft white rays from the centre, to turn behind a ring
  static SpritePtr Glow();       // a soft warm gold disc
  // A gold four-point twinkle, frame 0 small and upright to the last large and turned.
  static constexpr int kTwinkleFrames = 6;
  static SpritePtr Twinkle(int frame);
  // Bright dashes on a dim strip along v, repeating: a runway's running lights when scrolled.
  static TexturePtr RunningLights();
};

}  // namespace denim
