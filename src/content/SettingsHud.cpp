/*
 * Builds the settings control at the HUD's top left: a gear button, a card of three switches, and
 * round restart and level buttons. The switches' pictures are stored in a SettingsHolder on the
 * row's root, and presses call back into that component through captured Refs before the tick
 * sounds. The level-selection holder, which belongs to the UIManager, gets its contents and close
 * button here too. Opening it lowers the music mixer and closing it restores it, so those two
 * handlers must stay paired.
 */
#include "content/SettingsHud.h"

#include <functional>
#include <string>

#include "audio/AudioManagerMain.h"
#include "content/LookbookHud.h"
#include "content/Pictures.h"
#include "content/SettingsArt.h"
#include "content/UiBuild.h"
#include "platform/RectTransform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/SettingsHolder.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
using ui::Place;

// Serves as both anchor and pivot; y grows upwards, so places below the top edge have negative
// offsets.
constexpr Vec2 kTopLeft{0, 1};
constexpr Color kIconTint = Color::Hex(0x8C7BC4);
constexpr float kRowHeight = 130;

// The tick every settings press gives; silent while sound effects are off.
void Tick() {
  if (AudioManagerMain* audio = AudioManagerMain::instance.Get()) audio->Play("button");
}

// Binds a SettingsHolder method to a press. The operation runs before the tick, so a press that
// switches sound effects off is already silent and one that switches them on is heard.
std::function<void()> Pressed(Ref<SettingsHolder> settings, void (SettingsHolder::*op)()) {
  return [settings, op] {
    ((*settings).*op)();
    Tick();
  };
}

// One switch: the whole row is the button (a large touch target); the icon says which
// switch, the pill and its knob show the state.
void ToggleRow(Transform* card, int row, const std::string& name, SpritePtr icon,
               Ref<Image>& background, Ref<Image>& knob, std::function<void()> onClick) {
  // Rows 0, 1 and 2 land at -80, -210 and -340; a 120 high row in a step of 130 leaves a gap of
  // 10.
  const float y = -80 - static_cast<float>(row) * kRowHeight;
  RectTransform* r = ui::Element(name, card, Place{{0.5f, 1}, {0, y}, {360, 120}});
  // The invisible image gives the row its touch surface; icon, pill and knob refuse raycasts, so a
  // press on them still reaches the row's button.
  r->gameObject()->AddComponent<Image>()->color = Color::Clear();
  r->gameObject()->AddComponent<Button>()->onClick.AddListener(std::move(onClick));
  ui::MakeImage(name + "Icon", r->transform(), Place{{0, 0.5f}, {64, 0}, {84, 84}}, std::move(icon),
                kIconTint)
      ->raycastTarget = false;
  Image* track = ui::MakeImage(name + "Toggle", r->transform(),
                               Place{{1, 0.5f}, {-95, 0}, {150, 80}}, SettingsArt::ToggleOn());
  // The 240 x 128 picture and the 150 x 80 box share the ratio 1.875, so filling the box does not
  // distort the pill.
  track->preserveAspect = false;
  track->raycastTarget = false;
  // A child of the pill, so the knob's offset is measured from the pill's centre.
  Image* dot =
      ui::MakeImage(name + "Knob", track->transform(),
                    Place{{0.5f, 0.5f}, SettingsHolder::kKnobOn, {70, 70}}, SettingsArt::KnobOn());
  dot->raycastTarget = false;
  // Both references are SettingsHolder fields; filling them gives the component the images that
  // show this switch's state.
  background = track;
  knob = dot;
}

// A small word under a round button, so the restart arrow is not taken for the flip button.
void Caption(const std::string& name, Transform* card, Vec2 at, const std::string& text) {
  ui::MakeText(name, card, Place{kTopLeft, at, {180, 50}}, text, 36, kIconTint);
}

// The level-selection holder gets the lookbook and its close control; the music is muffled while it
// is open.
void LevelSelectionClose(UIManager* m) {
  // The UIManager's holder must already exist: it is used without a check.
  SceneObject* holder = m->levelSelectionHolder.Live();
  UiSystem::TrackVisibility(holder->name);
  BuildLookbook(holder);
  Ref<SceneObject> ref(holder);
  // Added after the lookbook so that it draws over it.
  ui::MakeIconButton("LevelSelectionCloseButton", holder->transform(),
                     Place{{1, 1}, {-36, -36}, {120, 120}, {1, 1}}, SettingsArt::Close(),
                     ui::kAccent, [ref] {
                       ref->SetActive(false);
                       if (AudioManagerMain* audio = AudioManagerMain::instance.Get()) {
                         audio->SetnormalMixer();
                       }
                       Tick();
                     });
}
}  // namespace

// Needs a start button object that carries a Button, and a UIManager with its level-selection
// holder set.
SettingsHolder* BuildSettingsRow(Transform* hud, UIManager* m, SceneObject* startButton) {
  RectTransform* root = ui::Stretched("SettingsRow", hud);
  auto* settings = root->gameObject()->AddComponent<SettingsHolder>();
  settings->holderGreen = SettingsArt::ToggleOn();
  settings->holderGrey = SettingsArt::ToggleOff();
  settings->activeSprite = SettingsArt::KnobOn();
  settings->notActiveSprite = SettingsArt::KnobOff();
  const Ref<SettingsHolder> ref(settings);
  Transform* row = root->transform();

  ui::MakeIconButton("SettingsButton", row, Place{kTopLeft, {40, -200}, {120, 120}, kTopLeft},
                     Pictures::Gear(), Color::White(),
                     Pressed(ref, &SettingsHolder::OnSettingsButtonPressed));
  // The gear ends at -200 - 120 = -320, so the card hangs 16 below it. SceneDressing finds the
  // card by this name to add its fade.
  Image* card =
      ui::MakeCard("SettingsButtonsHolder", row, Place{kTopLeft, {40, -336}, {400, 650}, kTopLeft});
  Transform* c = card->transform();
  ToggleRow(c, 0, "SfxButton", SettingsArt::Speaker(), settings->volumeImage,
            settings->volumeStateImage, Pressed(ref, &SettingsHolder::OnSFXSoundButtonPressed));
  ToggleRow(c, 1, "MusicButton", SettingsArt::MusicNote(), settings->musicImage,
            settings->musicStateImage, Pressed(ref, &SettingsHolder::OnMusicButtonPressed));
  ToggleRow(c, 2, "VibrateButton", SettingsArt::Vibrate(), settings->vibrateImage,
            settings->vibrateStateImage, Pressed(ref, &SettingsHolder::OnVibrateButtonPressed));
  // Comes to -500: one row step below the last switch at -340, and 30 more. The captions then sit
  // at -590, inside the 650 high card.
  const float buttonsY = -80 - 3 * kRowHeight - 30;
  Caption("ReloadCaption", c, {110, buttonsY - 90}, "Restart");
  ui::MakeIconButton("ReloadButton", c, Place{kTopLeft, {110, buttonsY}, {130, 130}},
                     SettingsArt::Reload(), ui::kMint,
                     Pressed(ref, &SettingsHolder::OnReloadButtonPressed));
  Caption("LevelSelectionCaption", c, {290, buttonsY - 90}, "Levels");
  ui::MakeIconButton("LevelSelectionButton", c, Place{kTopLeft, {290, buttonsY}, {130, 130}},
                     SettingsArt::Levels(), ui::kLavender, [ref] {
                       ref->OnLevelSelectionButtonPressed();
                       ref->CloseSettings();
                       if (AudioManagerMain* audio = AudioManagerMain::instance.Get()) {
                         // Undone by the close button's SetnormalMixer.
                         audio->SetLowMixer();
                       }
                       Tick();
                     });
  settings->buttonsHolder = card->gameObject();
  card->gameObject()->SetActive(false);

  LevelSelectionClose(m);
  // Starting the level puts the row away.
  startButton->GetComponent<Button>()->onClick.AddListener([ref] { ref->CloseSettings(); });
  return settings;
}

}  // namespace denim
