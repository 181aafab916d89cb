/*
 * Plays one burst at once, then a repeating timer steps through the colour list, wrapping at its
 * end.
 */
#include "content/SandboxBurst.h"

#include "platform/render/ParticleSystem.h"

namespace denim {

void SandboxBurst::Start() {
  Replay();
  InvokeRepeating(
      "Replay", [this] { Replay(); }, interval, interval);
}

void SandboxBurst::Replay() {
  auto* ps = GetComponent<ParticleSystem>();
  if (!ps) return;
  if (!colors.empty()) ps->SetStartColor(colors[next_++ % colors.size()]);
  ps->Play();
}

}  // namespace denim
