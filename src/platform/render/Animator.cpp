/*
 * Advances a clock by scaled frame time and writes the clip's blended keys into the bones' local
 * transforms. Bone paths are looked up once and reused until the clip or its track count changes.
 */
#include "platform/render/Animator.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace denim {

void Animator::Update() {
  if (!clip) return;
  time_ += Time::deltaTime() * speed;
  Sample(time_);
}

void Animator::Play(AnimationClipPtr c) {
  if (c) clip = std::move(c);
  time_ = 0;
  Sample(0);
}

void Animator::Bind() {
  bound_ = clip.get();
  targets_.clear();
  if (!clip) return;
  for (const BoneTrack& track : clip->tracks) {
    Transform* t = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!t) Log::Warning("Animator on " + gameObject()->name + ": no bone \"" + track.path + "\"");
    // A missing bone still takes a slot, so targets_[i] stays matched to tracks[i]; Sample skips
    // it.
    targets_.emplace_back(t);
  }
}

void Animator::Sample(float time) {
  if (!clip) return;
  if (bound_ != clip.get() || targets_.size() != clip->tracks.size()) Bind();
  const float t = clip->WrapTime(time);
  for (size_t i = 0; i < clip->tracks.size(); ++i) {
    Transform* target = targets_[i].Get();
    if (!target) continue;
    const BoneTrack& track = clip->tracks[i];
    Quat q;
    // A channel without keys leaves the bone's value alone.
    if (AnimationClip::SampleRotation(track, t, q)) target->localRotation = q;
    Vec3 p;
    if (AnimationClip::SamplePosition(track, t, p)) target->localPosition = p;
  }
}

}  // namespace denim
