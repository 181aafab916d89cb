// The settings row's pictures, drawn from code once per process: the toggle backgrounds and
// knobs, and white icons (tinted where they sit on a white card).
#pragma once

#include "platform/render/Sprite.h"

namespace denim {

class SettingsArt {
 public:
  // Pills of 240 x 128 px, shown at 150 x 80 UI units.
  static SpritePtr ToggleOn();   // pastel green
  static SpritePtr ToggleOff();  // soft grey
  // Round knobs of 128 px with a soft shadow: a green tick when on, a grey bar when off.
  static SpritePtr KnobOn();
  static SpritePtr KnobOff();

  // White icons of 128 px.
  static SpritePtr Speaker();
  static SpritePtr MusicNote();
  static SpritePtr Vibrate();
  static SpritePtr Reload();
  static SpritePtr Levels();
  static SpritePtr Close();
};

}  // namespace denim
