// Removes its scene object once the coin burst's coins have had their time: TimeFlying +
// TimeSpwaning seconds of the registered burst after its first frame.
#pragma once

#include "platform/Component.h"

namespace denim {

class DestroyMeAfter : public Component {
 public:
  void Start() override;
};

}  // namespace denim
