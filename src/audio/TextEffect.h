// Shows a short word of praise at a random spot of the overlay for 2 s, optionally over a
// random background burst. Reached only by authored bindings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Canvas;
class ParticleSystem;
class RectTransform;
class Text;

// The phrases to draw from.
struct TextEffectData {
  std::vector<std::string> phrases;
};

class TextEffect : public Component {
 public:
  static Ref<TextEffect> instance;

  Ref<Canvas> canvas;
  Ref<Text> effectText;
  Ref<RectTransform> holder;
  std::shared_ptr<const TextEffectData> textEffectData;
  std::vector<Ref<ParticleSystem>> wordsBgParticles;

  void Awake() override;

  void Setup();
  // A random phrase over a random background burst.
  void Play();
  // `data`, without a burst.
  void Play(const std::string& data);

 private:
  void ShowAtRandomSpot();
  Sequence HideLater();
};

}  // namespace denim
