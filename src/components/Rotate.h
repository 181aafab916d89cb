// Turns its object about `axis`, in its own local frame, at a constant speed (game clock).
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class Rotate : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float speed = 10;  // degrees per second

  void Update() override;
};

}  // namespace denim
