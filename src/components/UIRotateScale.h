// A spin-in: a UI image grows from nothing while it turns, the spin slowing to a stop, on the
// game clock. Plays at every activation.
#pragma once

#include "components/IUiEffect.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Image;

class UIRotateScale : public Component, public IUiEffect {
 public:
  float duration = 1.5f;  // seconds
  Ref<Image> image;
  SequenceHandle effectCorotine;

  void OnEnable() override { StartEffect(); }
  void OnDisable() override { PauseEffect(); }

  void StartEffect() override;
  void PauseEffect() override;

 private:
  Sequence AnimatTxture();
};

}  // namespace denim
