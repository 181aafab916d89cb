// Fades a UI image in from clear to white and out again on the real clock, then switches its
// own object off. Plays again at every activation. Only the alpha moves: the colour stays
// white, so the fade never greys what lies under it.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Image;

class AnimateImageAlpha : public Component {
 public:
  float timeTo = 0.5f;  // seconds of each half
  Ref<Image> image;

  void OnEnable() override;

 private:
  Sequence AnimateImageA();
};

}  // namespace denim
