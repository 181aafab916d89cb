/*
 * Samples keyframed bone tracks: a time is wrapped or clamped into the clip, the keys around it
 * are found by binary search and blended, spherically for rotations and linearly for positions.
 * Outside the keyed range the first or last key holds.
 */
#include "platform/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace denim {

namespace {
// Index of the key at or before t, and the blend towards the next.
size_t Locate(const std::vector<float>& times, float t, float& f) {
  f = 0;
  if (times.size() < 2 || t <= times.front()) return 0;
  if (t >= times.back()) return times.size() - 1;
  // The first key after t, less one: with keys at 0, 1 and 3 and t = 2, i is 1 and f is 0.5.
  const auto it = std::upper_bound(times.begin(), times.end(), t);
  const size_t i = static_cast<size_t>(it - times.begin()) - 1;
  const float span = times[i + 1] - times[i];
  f = span > 0 ? (t - times[i]) / span : 0;
  return i;
}
}  // namespace

bool AnimationClip::SampleRotation(const BoneTrack& track, float t, Quat& out) {
  const size_t n = std::min(track.rotationTimes.size(), track.rotations.size());
  if (n == 0) return false;
  if (n == 1) {
    out = track.rotations[0];
    return true;
  }
  float f = 0;
  const size_t i = Locate(track.rotationTimes, t, f);
  out = i + 1 < n ? glm::slerp(track.rotations[i], track.rotations[i + 1], f) : track.rotations[i];
  return true;
}

bool AnimationClip::SamplePosition(const BoneTrack& track, float t, Vec3& out) {
  const size_t n = std::min(track.positionTimes.size(), track.positions.size());
  if (n == 0) return false;
  float f = 0;
  const size_t i = Locate(track.positionTimes, t, f);
  out = i + 1 < n ? glm::mix(track.positions[i], track.positions[i + 1], f) : track.positions[i];
  return true;
}

float AnimationClip::WrapTime(float t) const {
  if (length <= 0) return 0;
  if (!loop) return std::clamp(t, 0.0f, length);
  const float w = std::fmod(t, length);
  // fmod keeps the sign of t: length 2 and t = -0.5 give -0.5, then 1.5.
  return w < 0 ? w + length : w;
}

}  // namespace denim
