// An endless rocking of its element about the screen axis, 0 to `fromAngle` to `toAngle` and
// back to 0, with a pause between, on the real clock: it rocks on while the game is paused.
#pragma once

#include "components/IUiEffect.h"
#include "platform/Component.h"

namespace denim {

class UIShaker : public Component, public IUiEffect {
 public:
  float duration = 0;   // seconds of a whole rock
  float delay = 0;      // real seconds between rocks
  float fromAngle = 0;  // degrees
  float toAngle = 0;    // degrees
  bool startAutomaticly = false;
  RealSeconds delayWait{0};  // built at each activation
  SequenceHandle effectCorotine;

  void OnEnable() override;
  void OnDisable() override { PauseEffect(); }

  void StartEffect() override;
  void PauseEffect() override;

 private:
  void SetAngle(float degrees);
  Sequence StartRotate();
};

}  // namespace denim
