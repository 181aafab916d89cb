// Replays a particle burst on its object every `interval` seconds, so the sandbox always
// shows one in flight; each replay takes the next start colour of `colors`.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace denim {

class SandboxBurst : public Component {
 public:
  float interval = 2;         // seconds between two bursts
  std::vector<Color> colors;  // empty: the effect keeps its own start colour

  void Start() override;

 private:
  void Replay();
  size_t next_ = 0;
};

}  // namespace denim
