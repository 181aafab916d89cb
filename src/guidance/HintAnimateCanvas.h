// Makes a hint blink: pulses a group's opacity between full and 60 % `flashsCount` times,
// fades it out and puts the object's first child back to its rest placement.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class CanvasGroup;

class HintAnimateCanvas : public Component {
 public:
  Ref<CanvasGroup> canvasGroup;
  int flashsCount = 4;
  float flashTime = 0.4f;  // seconds of each half of a blink
  bool startAutamticly = false;

  void OnEnable() override;

  // Starts another blink; one already running goes on too.
  void StartAnimation();

 private:
  Sequence AnimateCanvasUI();
};

}  // namespace denim
