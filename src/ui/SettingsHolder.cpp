/*
 * Drives three switches through one shared path. Volume, Music and Vibrate each build a Toggle on
 * demand, a bundle of references to the panel's own fields plus the calls that turn the feature on
 * and off. ApplyStored puts a stored off state in place as the panel is created, and Flip handles
 * a press by changing look, flag, feature, store and knob in turn. Both write through the
 * references, so a Toggle must not outlive the panel it came from.
 */
#include "ui/SettingsHolder.h"

#include "audio/AudioManagerMain.h"
#include "game/GameManager.h"
#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/Tweens.h"
#include "platform/services/Vibration.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
// The audio manager must have registered its instance before a sound or music switch runs, which
// includes Awake when the store holds a 1.
AudioManagerMain& Sounds() {
  return *AudioManagerMain::instance;
}

RectTransform& KnobRect(const Ref<Image>& knob) {
  auto* rect = knob->GetComponent<RectTransform>();
  if (!rect) throw ContentError("a settings knob has no UI rectangle");
  return *rect;
}
}  // namespace

void SettingsHolder::Awake() {
  ApplyStored(Volume());
  ApplyStored(Music());
  ApplyStored(Vibrate());
}

SettingsHolder::Toggle SettingsHolder::Volume() {
  return {volumeImage,
          volumeStateImage,
          isVolumeOff,
          volumeIdMuted,
          [] { Sounds().EnableSFX(); },
          [] { Sounds().DisableSFX(); }};
}

SettingsHolder::Toggle SettingsHolder::Music() {
  return {musicImage,
          musicStateImage,
          ismusicOff,
          musicIDMuted,
          [] { Sounds().PlayMainMusic(); },
          [] { Sounds().StopMainMusic(); }};
}

SettingsHolder::Toggle SettingsHolder::Vibrate() {
  return {vibrateImage,
          vibrateStateImage,
          isVibrateOff,
          vibrateIdMuted,
          [] { Vibration::SetEnabled(true); },
          [] { Vibration::SetEnabled(false); }};
}

// Only an explicit 1 is off. Any other value keeps the authored (on) look and leaves the
// switch as the running process has it.
void SettingsHolder::ApplyStored(const Toggle& t) {
  if (Prefs::GetInt(t.key, kOn) != kOff) return;
  t.background->sprite = holderGrey;
  t.off = true;
  t.switchOff();
  // Set directly rather than slid, so a switch stored as off shows its knob at -35 from the start.
  KnobRect(t.knob).SetAnchoredPosition(kKnobOff);
  t.knob->sprite = notActiveSprite;
}

void SettingsHolder::Flip(const Toggle& t) {
  // Taken before t.off changes, because t.off is the panel's own flag and the steps below still
  // need the old state. Pressing a switch that is off gives goesOn = true and stores 0.
  const bool goesOn = t.off;
  t.background->sprite = goesOn ? holderGreen : holderGrey;
  t.knob->sprite = goesOn ? activeSprite : notActiveSprite;
  t.off = !goesOn;
  if (goesOn) {
    t.switchOn();
  } else {
    t.switchOff();
  }
  // Written and saved within the press, so the choice does not depend on a later save.
  Prefs::SetInt(t.key, goesOn ? kOn : kOff);
  Prefs::Save();
  Tweens::AnchorPos(&KnobRect(t.knob), goesOn ? kKnobOn : kKnobOff, kKnobSlideSeconds);
}

void SettingsHolder::OnSettingsButtonPressed() {
  isOpen = !isOpen;
  buttonsHolder->SetActive(isOpen);
}

void SettingsHolder::CloseSettings() {
  if (!isOpen) return;
  isOpen = false;
  buttonsHolder->SetActive(false);
}

void SettingsHolder::OnSFXSoundButtonPressed() {
  Flip(Volume());
}

void SettingsHolder::OnMusicButtonPressed() {
  Flip(Music());
}

void SettingsHolder::OnVibrateButtonPressed() {
  Flip(Vibrate());
}

void SettingsHolder::OnReloadButtonPressed() {
  GameManager::instance->OnRestartLevel();
}

void SettingsHolder::OnLevelSelectionButtonPressed() {
  UIManager::instance->OnLevelSelectionButtonPressed();
}

}  // namespace denim
