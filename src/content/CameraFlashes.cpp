/*
 * Polls the shutter source each frame and acts on the change from silent to playing.
 */
#include "content/CameraFlashes.h"

#include "platform/audio/AudioSource.h"
#include "platform/render/ParticleSystem.h"

namespace denim {

void CameraFlashes::LateUpdate() {
  const bool playing = shutter && shutter->isPlaying();
  const bool started = playing && !wasPlaying_;
  wasPlaying_ = playing;
  if (!started || spots.empty() || !flash) return;
  // The turn advances before the check, so a missing spot costs one flash, not the rotation.
  const Ref<Transform>& spot = spots[next_++ % spots.size()];
  if (!spot) return;
  flash->transform()->SetPosition(spot->Position() + Vec3(0, height, 0));
  flash->Play();
  if (onFlash) onFlash();
}

}  // namespace denim
