// A flipbook: a UI image shows the next sprite every frame while it fades from opaque to
// transparent white, then its object switches itself off. The sprite index carries on from
// run to run.
#pragma once

#include <vector>

#include "components/IUiEffect.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class Image;

class UITextureAnimate : public Component, public IUiEffect {
 public:
  std::vector<SpritePtr> sprites;  // at least one
  float duration = 1.5f;           // seconds
  Ref<Image> image;
  int currentNumber = 0;  // the next sprite

  void OnEnable() override;

  // Starts another run; one that is running goes on.
  void StartEffect() override;
  void PauseEffect() override {}

 private:
  Sequence AnimatTxture();
};

}  // namespace denim
