// An endless pulse of its element's scale from (1, 1, 1) to `scaleMultiplier` times that and
// back, with a pause between, on the game clock. The rest scale is always (1, 1, 1).
#pragma once

#include "components/IUiEffect.h"
#include "platform/Component.h"

namespace denim {

class UIPulsingEffect : public Component, public IUiEffect {
 public:
  float duration = 0;  // seconds of a whole pulse
  float delay = 0;     // seconds between pulses
  float scaleMultiplier = 1.15f;
  bool startAutomaticly = false;
  Seconds delayWait{0};  // built at each activation
  SequenceHandle effectCorotine;

  void OnEnable() override;
  void OnDisable() override { PauseEffect(); }

  void StartEffect() override;
  // Stops the pulse and clears the rotation; the scale stays where the pulse left it.
  void PauseEffect() override;
  // The duration counts from the next half-pulse, the delay from the next activation.
  void ChangeDuration(float newDuration, float newDelay);

 private:
  Sequence StartRotate();
};

}  // namespace denim
