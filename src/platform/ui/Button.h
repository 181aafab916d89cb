// A button: its press bindings fire on the pointer's release inside the button the pointer
// went down on (see PressTracker). While held with the pointer over it, it and everything
// under it draw slightly smaller and darker. When it fires, the trace gets
// {"ev":"control","name":OBJECT_NAME} before the bindings run, and the button gives a short
// grow-and-settle (the release pulse, {"ev":"pulse","name":OBJECT_NAME}), so every press is
// answered in its frame, sound or no sound.
#pragma once

#include <cmath>

#include "platform/Component.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiGeometry.h"

namespace denim {

class Button : public Component {
 public:
  bool interactable = true;
  UiEvent<> onClick;
  float pressedScale = 0.94f;         // of the button's size, about its pivot
  float pressedDarken = 0.82f;        // multiplies the colour while held
  float releasePulseScale = 1.08f;    // the pulse's peak, of the button's size; 1: no pulse
  float releasePulseSeconds = 0.18f;  // game time
  double pulseStartedAt = -1;         // game time of the last fire; -1: none yet

  void OnDisable() override {
    press.Cancel();
    pulseStartedAt = -1;
  }

  // The release pulse's scale at game time `now`: a half sine up to the peak and back, 1
  // outside it.
  float PulseScaleAt(double now) const {
    if (pulseStartedAt < 0 || releasePulseSeconds <= 0) return 1;
    const double f = (now - pulseStartedAt) / releasePulseSeconds;
    if (f < 0 || f >= 1) return 1;
    return 1 + (releasePulseScale - 1) * static_cast<float>(std::sin(f * 3.14159265358979));
  }

  // Pointer state, driven by the UI system.
  PressTracker press;
};

}  // namespace denim
