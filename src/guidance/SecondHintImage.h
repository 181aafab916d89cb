// The second hand: fades in at the left end of a track, swings to the right end and back three
// times, fades out and switches its own object off. `counts` is never reset, so a later
// activation of the same component only fades in and out.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Image;

class SecondHintImage : public Component {
 public:
  Ref<Image> targetImgRect;
  int counts = 0;  // swings done

  void OnEnable() override;

 private:
  Sequence MoveImageLoop();
};

}  // namespace denim
