// The second end panel: counts the match percentage up on a label and a bar, shows the coins
// earned (the percentage), and offers the next level (every third press of the run asks for
// an interstitial) or a rewarded ad for double coins.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Image;
class Text;

class WinPanel : public Component {
 public:
  Ref<SceneObject> collectCoins;
  Ref<SceneObject> nextLevelButtonsHolder;
  Ref<Text> progressText;
  Ref<Image> progresssSlider;
  Ref<Text> earnedCoinsText;
  Ref<Text> isEnouphText;
  int32_t earnedValue = 0;
  static Ref<WinPanel> ins;
  // Presses of the next-level button since the last interstitial request; the whole run.
  static int32_t count;

  static constexpr float kCountSeconds = 1.5f;

  void OnEnable() override;
  void Start() override;

  // Counts the percentage (0..100) up on the panel.
  void SetProgreesVale(float value);
  void OnNextLevelButtonPressed();
  void OnDoubleCoinsButtonPressed();

 private:
  Sequence AnimProgressValue(float value);
  Sequence LoadNextLevelWait();

  bool leaving_ = false;
};

}  // namespace denim
