/*
 * Swaps character transforms on every enable, then starts the timed clicks as a sequence.
 */
#include "game/StageHolder.h"

#include "platform/Random.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"

namespace denim {

void StageHolder::OnEnable() {
  ShuffleCharacters();
  StartSequence(PlayRandomCameraPhotoAudio());
}

void StageHolder::ShuffleCharacters() {
  const int n = static_cast<int>(charctersArray.size());
  for (int i = 0; i < n; ++i) {
    // r runs from 0 to n - 1 and may equal i, which leaves that character in place for this turn.
    const int r = Random::Range(0, n);
    Transform* a = charctersArray[static_cast<size_t>(i)].Live();
    Transform* b = charctersArray[static_cast<size_t>(r)].Live();
    const Vec3 pos = a->Position();
    const Quat rot = a->Rotation();
    a->SetPosition(b->Position());
    a->SetRotation(b->Rotation());
    b->SetPosition(pos);
    b->SetRotation(rot);
  }
}

Sequence StageHolder::PlayRandomCameraPhotoAudio() {
  int count = 0;
  while (count < 8) {
    // The wait precedes the click, so eight clicks take between 8 and 28 seconds.
    co_await Seconds{Random::Range(1.0f, 3.5f)};
    cameraShutterSound->Play();
    ++count;
  }
}

}  // namespace denim
