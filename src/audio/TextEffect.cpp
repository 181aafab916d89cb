#include "audio/TextEffect.h"

#include "platform/Camera.h"
#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/Singleton.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

namespace denim {

Ref<TextEffect> TextEffect::instance;

void TextEffect::Awake() {
  RegisterSingleton(instance, this, SingletonRule::KeepFirst);
}

void TextEffect::Setup() {
  canvas->worldCamera = Camera::main;
  canvas->planeDistance = 0.1f;
}

// An empty phrase or burst list stops the play at the step that draws from it, after what
// came before: the holder shows (with the old word) but is never hidden.
void TextEffect::Play() {
  holder->gameObject()->SetActive(true);
  if (!textEffectData || textEffectData->phrases.empty()) {
    throw ContentError("textEffectData has no phrases");
  }
  const auto& phrases = textEffectData->phrases;
  effectText->SetText(
      phrases[static_cast<size_t>(Random::Range(0, static_cast<int>(phrases.size())))]);
  ShowAtRandomSpot();
  if (wordsBgParticles.empty()) throw ContentError("wordsBgParticles is empty");
  const int burst = Random::Range(0, static_cast<int>(wordsBgParticles.size()));
  wordsBgParticles[static_cast<size_t>(burst)]->Play();
  StartSequence(HideLater());
}

void TextEffect::Play(const std::string& data) {
  holder->gameObject()->SetActive(true);
  effectText->SetText(data);
  ShowAtRandomSpot();
  StartSequence(HideLater());
}

void TextEffect::ShowAtRandomSpot() {
  const int x = Random::Range(-250, 250);
  const int y = Random::Range(-325, 400);
  holder->SetAnchoredPosition(Vec2(static_cast<float>(x), static_cast<float>(y)));
}

Sequence TextEffect::HideLater() {
  co_await Seconds{2};
  holder->gameObject()->SetActive(false);
}

}  // namespace denim
