// The catwalk's camera flashes: each time the shutter source starts a click, a white flash
// pops over the next audience member in turn.
#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class AudioSource;
class ParticleSystem;

class CameraFlashes : public Component {
 public:
  Ref<AudioSource> shutter;
  std::vector<Ref<Transform>> spots;  // where flashes go, in turn
  Ref<ParticleSystem> flash;
  float height = 1.45f;           // above a spot, world units: about a raised camera
  std::function<void()> onFlash;  // after each flash pops

  void LateUpdate() override;

 private:
  bool wasPlaying_ = false;
  size_t next_ = 0;
};

}  // namespace denim
