// Fades its mesh's own material from clear to white in 0.4 s at every activation.
#pragma once

#include "platform/Component.h"

namespace denim {

class LerpMatColor : public Component {
 public:
  void OnEnable() override;

 private:
  Sequence LerpColor();
};

}  // namespace denim
