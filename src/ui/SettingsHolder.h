// The settings panel: a gear opens and closes `buttonsHolder`, a row of three toggles (sound
// effects, music, vibration) and the reload and level-selection buttons. Each switch is kept in
// the store as 1 (off) or 0 (on); any other value, or none, reads as on. A toggle shows its
// state by its background (green on, grey off) and its knob (right on, left off).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class Image;

class SettingsHolder : public Component {
 public:
  // Anchored positions of a toggle's knob, and how long it slides between them (seconds).
  static constexpr Vec2 kKnobOn{35, 0};
  static constexpr Vec2 kKnobOff{-35, 0};
  static constexpr float kKnobSlideSeconds = 0.5f;
  // The stored value that means off; the panel writes kOn when a switch goes on.
  static constexpr int32_t kOff = 1;
  static constexpr int32_t kOn = 0;

  Ref<SceneObject> buttonsHolder;
  bool isOpen = false;
  SpritePtr holderGrey;
  SpritePtr holderGreen;
  SpritePtr activeSprite;
  SpritePtr notActiveSprite;
  Ref<Image> volumeImage;
  Ref<Image> volumeStateImage;
  bool isVolumeOff = false;
  Ref<Image> musicImage;
  Ref<Image> musicStateImage;
  bool ismusicOff = false;
  Ref<Image> vibrateImage;
  Ref<Image> vibrateStateImage;
  bool isVibrateOff = false;
  const std::string volumeIdMuted = "volumeSId";
  const std::string musicIDMuted = "musicSId";
  const std::string vibrateIdMuted = "vibrateSId";

  // The stored switches apply as the panel is created, before any component's first frame:
  // the level's first buzz and the music of a launch already obey them.
  void Awake() override;

  void OnSettingsButtonPressed();
  void CloseSettings();
  void OnSFXSoundButtonPressed();
  void OnMusicButtonPressed();
  void OnVibrateButtonPressed();
  void OnReloadButtonPressed();
  void OnLevelSelectionButtonPressed();

 private:
  // One toggle row: its look, its flag, its key and the switch it drives.
  struct Toggle {
    const Ref<Image>& background;
    const Ref<Image>& knob;
    bool& off;
    const std::string& key;
    std::function<void()> switchOn;
    std::function<void()> switchOff;
  };
  Toggle Volume();
  Toggle Music();
  Toggle Vibrate();

  void ApplyStored(const Toggle& t);
  void Flip(const Toggle& t);
};

}  // namespace denim
