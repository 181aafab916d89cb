#include "services/ScreenShareEndPanel.h"

namespace denim {

Ref<ScreenShareEndPanel> ScreenShareEndPanel::ins;

// Stores itself before its first frame, without a check.
void ScreenShareEndPanel::Start() {
  ins = Ref<ScreenShareEndPanel>(this);
}

// The avatar picture of the final view comes with the share panel.
void ScreenShareEndPanel::ChangeAvatarImage(SpritePtr) {}

// The earned-coins labels come with the share panel; the value is kept for its paths.
void ScreenShareEndPanel::SetCoinsValueText(int32_t value) {
  MoneyCollected = value;
}

// The likes count-up comes with the share panel; this is its end value.
void ScreenShareEndPanel::SetLikesCount(int32_t value) {
  likesTogo = value;
}

// The double-coins ending comes with the share panel.
void ScreenShareEndPanel::OnNextLevelButtonPressed_DoubleCoins() {}

}  // namespace denim
