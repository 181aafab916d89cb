// Plays a skeletal clip on the bones under its object while enabled (in Update).
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/AnimationClip.h"

namespace denim {

class Animator : public Component {
 public:
  AnimationClipPtr clip;
  float speed = 1;

  void Update() override;

  // Starts `c` (or the current clip) from its beginning.
  void Play(AnimationClipPtr c = nullptr);
  float Time() const { return time_; }
  // Writes the pose at `time` seconds now.
  void Sample(float time);

 private:
  void Bind();
  float time_ = 0;
  const AnimationClip* bound_ = nullptr;
  std::vector<Ref<Transform>> targets_;  // one a track
};

}  // namespace denim
