// Grows its element from the scale it has at activation to `toSize` and back, again and again
// with a pause between, on the game clock.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class UIExpand : public Component {
 public:
  float duration = 0;  // seconds of each half
  float delay = 0;     // seconds between cycles
  Vec3 toSize{0, 0, 0};
  Seconds delayWait{0};  // built at each activation

  void OnEnable() override;

 private:
  Sequence StartResize();
};

}  // namespace denim
