// The share panel, the end-of-level screen: the photo, the likes count-up, sharing, and the
// next-level and double-coins paths.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class ScreenShareEndPanel : public Component {
 public:
  static Ref<ScreenShareEndPanel> ins;

  int32_t likesTogo = 500;
  int32_t MoneyCollected = 0;

  void Start() override;

  void ChangeAvatarImage(SpritePtr sprite);
  void SetCoinsValueText(int32_t value);
  void SetLikesCount(int32_t value);
  void OnNextLevelButtonPressed_DoubleCoins();
};

}  // namespace denim
