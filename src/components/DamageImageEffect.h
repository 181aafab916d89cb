// A colour flash on a hit: a UI image goes to a colour and back. The clock is the component's
// own field, so a call during a run restarts it and two runs advance it twice per frame.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Image;

class DamageImageEffect : public Component {
 public:
  float duration = 0.2f;  // seconds of each half
  Ref<Image> myimage;     // none: the image on this object, before the first frame
  Color myColor = Color::Clear();
  Color colorTranspaarent = Color::Clear();
  Color myColor2 = Color::Clear();
  Color colorTranspaarent2 = Color::Clear();
  float currentTime = 0;

  void Start() override;

  void DamageEffect();
  void GoldEffect();

 private:
  Sequence TakeDamageEffect(Color first, Color second);
};

}  // namespace denim
