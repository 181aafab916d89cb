// The small picture of the model's wish on the overlay. A new picture plays a start
// enlargement (pause, grow to scaleMultiplier, hold, shrink); a tap toggles it between normal
// and enlarged. Taps and new enlargements are ignored while a scale sequence runs.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class Image;
class RectTransform;

class RefrenceImage : public Component {
 public:
  Ref<Image> refImage;
  float scaleMultiplier = 3;
  bool isBig = false;
  bool isAnimating = false;
  Ref<RectTransform> rectTransform;

  void Start() override;

  void SetImageValue(SpritePtr value);
  void SetStartScale();
  void OnImagePressed();

 private:
  void SetScale(Vec3 scale);
  Sequence StartStartScaleAnim(Vec3 large, Vec3 small);
  Sequence ScaleAnim(Vec3 from, Vec3 to);
};

}  // namespace denim
