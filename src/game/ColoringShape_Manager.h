// The brush painting stage: the brush follows the finger and paints the placed stickers.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class ColoringShape_Manager : public Component {
 public:
  void StartLevelPlaying();
  void StepCompleted();
  void ChangeColor(Color value);
};

}  // namespace denim
