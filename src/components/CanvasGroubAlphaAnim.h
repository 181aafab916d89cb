// Fades a group's opacity on the real clock: in at every activation, in or out on a call.
// A fade started while another runs does not stop it; the one started last writes last.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class CanvasGroup;

class CanvasGroubAlphaAnim : public Component {
 public:
  float timeAll = 0.5f;          // seconds of a fade
  Ref<CanvasGroup> canvasGroup;  // none: the group on this object, at activation

  void OnEnable() override;

  void FadeIn();
  // With `disappear` the object switches itself off once clear.
  void FadeOut(bool disappear);
  CanvasGroup* ReturnCanvasGroup() const { return canvasGroup.Get(); }

 private:
  Sequence AlphaFade(float from, float to);
  Sequence AlphaFadeDisappear(float from, float to);
};

}  // namespace denim
