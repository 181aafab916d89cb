// Flashes a 2D sprite between white and half-transparent `flashesCount` times, then fades it to
// clear. The object stays active. Plays again at every activation.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class SpriteRenderer;

class SpriteFlashDisappear : public Component {
 public:
  Ref<SpriteRenderer> spriteRenderer;
  int flashesCount = 4;

  void OnEnable() override;

 private:
  Sequence Flashesprite();
};

}  // namespace denim
