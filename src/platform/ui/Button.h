// A button: its press bindings fire on the pointer's release inside the button the pointer
// went down on (see PressTracker). While held with the pointer over it, it and everything
// under it draw slightly smaller and darker. When it fires, the trace gets
// {"ev":"control","name":OBJECT_NAME} before the bindings run.
#pragma once

#include "platform/Component.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiGeometry.h"

namespace denim {

class Button : public Component {
 public:
  bool interactable = true;
  UiEvent<> onClick;
  float pressedScale = 0.94f;   // of the button's size, about its pivot
  float pressedDarken = 0.82f;  // multiplies the colour while held

  void OnDisable() override { press.Cancel(); }

  // Pointer state, driven by the UI system.
  PressTracker press;
};

}  // namespace denim
