/*
 * Plays a colour sequence at activation: each flash takes 0.4 s down to half alpha and 0.4 s back,
 * and a 0.5 s fade follows. Four flashes last about 4 x 0.8 + 0.5 = 3.7 s; a count of zero goes
 * straight to the fade.
 */
#include "components/SpriteFlashDisappear.h"

#include "platform/World.h"
#include "platform/render/SpriteRenderer.h"

namespace denim {

void SpriteFlashDisappear::OnEnable() {
  StartSequence(Flashesprite());
}

Sequence SpriteFlashDisappear::Flashesprite() {
  const Color half(1, 1, 1, 0.5f);
  for (int currentFlashes = 0; currentFlashes < flashesCount; ++currentFlashes) {
    for (float clock = 0; clock < 0.4f;) {
      clock += Time::deltaTime();
      spriteRenderer.Live()->color = Blend(Color::White(), half, clock / 0.4f);
      co_await NextFrame{};
    }
    for (float clock = 0; clock < 0.4f;) {
      clock += Time::deltaTime();
      spriteRenderer.Live()->color = Blend(half, Color::White(), clock / 0.4f);
      co_await NextFrame{};
    }
  }
  for (float clock = 0; clock < 0.5f;) {
    clock += Time::deltaTime();
    // Times 2 is the same as dividing by the 0.5 s length: at 0.25 s the fade is half done.
    spriteRenderer.Live()->color = Blend(Color::White(), Color::Clear(), clock * 2);
    co_await NextFrame{};
  }
}

}  // namespace denim
