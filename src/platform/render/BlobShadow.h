// Flags an object to cast a blob shadow: a soft dark disc on the ground under its position.
#pragma once

#include "platform/Component.h"

namespace denim {

class BlobShadow : public Component {
 public:
  float radius = 0.5f;     // world units
  float opacity = 0.45f;   // darkness at the centre, 0..1
  float groundHeight = 0;  // world y of the ground the disc lies on
};

}  // namespace denim
