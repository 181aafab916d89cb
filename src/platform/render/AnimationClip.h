// A skeletal clip: keyframed local rotations and positions per bone, found by path under the
// animated object ("Hips/ThighL").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace denim {

struct BoneTrack {
  std::string path;                  // relative to the Animator's object; "" is the object itself
  std::vector<float> rotationTimes;  // seconds, ascending
  std::vector<Quat> rotations;
  std::vector<float> positionTimes;
  std::vector<Vec3> positions;
};

struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  std::vector<BoneTrack> tracks;

  // The pose of one track at `t` seconds (already wrapped or clamped): false for a channel
  // without keys.
  static bool SampleRotation(const BoneTrack& track, float t, Quat& out);
  static bool SamplePosition(const BoneTrack& track, float t, Vec3& out);
  // `t` wrapped into the clip when it loops, else clamped.
  float WrapTime(float t) const;
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

}  // namespace denim
