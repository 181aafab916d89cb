// Gives a sprite renderer a random sprite from an authored array at every activation.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class SpriteRenderer;

class RandomSprite : public Component {
 public:
  std::vector<SpritePtr> images;  // at least one
  Ref<SpriteRenderer> image;

  void OnEnable() override;
};

}  // namespace denim
