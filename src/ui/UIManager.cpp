/*
 * Gives the rest of the game one place to change the level overlay. Many calls set a label, a fill
 * or the visibility of an authored object at once; whatever takes time runs as a Sequence begun
 * with StartSequence, so the caller goes on without waiting. Start fades the white cover out,
 * LevelCompleted brings the win panel in after a delay, and LoadNextLevel fades to white before it
 * restarts through GameManager. The scene has to set the references before these calls are made.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <string>

#include "audio/AudioManagerMain.h"
#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "platform/RectTransform.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Vibration.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/ScreenShareEndPanel.h"
#include "ui/RefrenceImage.h"
#include "ui/WinPanel.h"

namespace denim {

Ref<UIManager> UIManager::instance;

void UIManager::Awake() {
  RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate);
}

void UIManager::Start() {
  StartSequence(FadeOut());
}

void UIManager::SetShown(const Ref<SceneObject>& object, bool shown) {
  object->SetActive(shown);
}

// ---------------------------------------------------------------- HUD

void UIManager::UpdateCoinsText(int32_t value) {
  // Kept besides the labels because CoinCounter::Expect starts its count from this number.
  currentCoinsAmount = value;
  for (const Ref<Text>& label : coinsText) label->SetText(std::to_string(value));
}

void UIManager::ChangeLevelNumber(int32_t value) {
  levelNumberText->SetText("Customer " + std::to_string(value));
}

void UIManager::SetIcon(size_t index, const SpritePtr& sprite) {
  // A scene with too few icons fails here with the missing index named, rather than by an
  // out-of-range access.
  if (index >= stateImages.size()) {
    throw ContentError("stateImages has no icon " + std::to_string(index));
  }
  stateImages[index]->sprite = sprite;
}

void UIManager::ChangeProgressState(int value) {
  Vibration::Vibrate(100);
  // Values out of range still buzz, but leave the icons alone.
  if (value < 0 || value > 4) return;
  // Value v finishes icon v - 1 and puts icon v under way.
  if (value >= 1) SetIcon(static_cast<size_t>(value - 1), completedSprite);
  // The ends do half the work: 0 only starts icon 0, and 4 only completes icon 3, as there is no
  // icon 4.
  if (value <= 3) SetIcon(static_cast<size_t>(value), inStateSprite);
}

void UIManager::SetProgessTrackerActive(bool state) {
  // The switch is on the text's parent, so whatever else sits under it comes and goes with the
  // number.
  Transform* parent = remainProgressText->transform()->Parent();
  if (!parent) throw ContentError("remainProgressText has no counter parent");
  parent->gameObject()->SetActive(state);
}

void UIManager::SetProgressTrackValues(int remainCount, float fillValue) {
  // A count below zero shows as 0; the fill is passed on as given.
  remainProgressText->SetText(std::to_string(std::max(remainCount, 0)));
  counterFillImage->fillAmount = fillValue;
}

void UIManager::SetProressFillValue(float fillValue) {
  counterFillImage->fillAmount = fillValue;
}

void UIManager::SetProgressValue(float value) {
  sliderImage->fillAmount = value;
}

void UIManager::ActivateNextButton() {
  SetShown(nextButton, true);
}
void UIManager::DeActivateNextButton() {
  SetShown(nextButton, false);
}
void UIManager::ActivateDoneButton() {
  SetShown(doneButton, true);
}
void UIManager::DeActivateDoneButton() {
  SetShown(doneButton, false);
}

RectTransform* UIManager::ReturnNextButtonTrans() const {
  return nextButton->GetComponent<RectTransform>();
}

void UIManager::ChangeFlipButtonState(bool) {}

void UIManager::EnableArrowButtons() {
  SetShown(bottomArrows, true);
}
void UIManager::DisableArrowButtons() {
  SetShown(bottomArrows, false);
}
void UIManager::EnableColorPalete() {
  SetShown(colorPalete, true);
}
void UIManager::DisableColorPalete() {
  SetShown(colorPalete, false);
}
void UIManager::EnableSelectingShape() {
  SetShown(selectingShape, true);
}
void UIManager::DisableSelectingShape() {
  SetShown(selectingShape, false);
}
void UIManager::ChangeSelectingColorState(bool value) {
  SetShown(selectingColorUI, value);
}

void UIManager::PlayWiteExplosion() {
  explostionWhite->Play();
}

void UIManager::ShowSecondHandHolder(Vec2 newPos) {
  SetShown(secondHandHolder, true);
  auto* rect = secondHandHolder->GetComponent<RectTransform>();
  if (!rect) throw ContentError("secondHandHolder has no UI rectangle");
  rect->anchoredPosition = newPos;
}

void UIManager::ChangeRefrenceImage(SpritePtr value) {
  // The picture goes in before the enlargement is asked for, so it is the new one that grows.
  refrenceImage->SetImageValue(std::move(value));
  refrenceImage->SetStartScale();
}

void UIManager::RefrenceImageScale() {
  refrenceImage->SetStartScale();
}

void UIManager::OnLevelSelectionButtonPressed() {
  SetShown(levelSelectionHolder, true);
}

// ---------------------------------------------------------------- framing a level

void UIManager::OnStartGamePressed() {
  StartSequence(StartGamePressed());
}

void UIManager::ShowEndScreenShare() {
  SetShown(screenShareEndPanel, true);
}

void UIManager::LevelCompleted(float progressValue) {
  ChangeProgressState(4);
  GameManager::instance->LevelCompleted();
  // Runs on after this call returns: the win panel comes 1.5 seconds later, while the progress
  // icon, GameManager and the sound are told at once.
  StartSequence(LevelCompletedWait(progressValue));
  AudioManagerMain::instance->Play("win");
}

void UIManager::DoubleCoinsRewardReturn() {
  // The share panel registers when it first shows; a reward asked for by the win panel
  // reaches this scene's share panel through its authored reference.
  Ref<ScreenShareEndPanel> panel = ScreenShareEndPanel::ins;
  if (!panel && screenShareEndPanel) {
    panel = Ref<ScreenShareEndPanel>(screenShareEndPanel->GetComponent<ScreenShareEndPanel>());
  }
  if (!panel) throw ContentError("no share panel to pay the double coins into");
  panel->OnNextLevelButtonPressed_DoubleCoins();
}

void UIManager::LoadNextLevel() {
  StartSequence(LoadNextLevelRotine());
}

void UIManager::FadeINCall() {
  StartSequence(FadeIN());
}

void UIManager::ShowNoAdAvailbeText() {
  StartSequence(NoAdAvailble());
}

namespace {
// White at an alpha: only the alpha moves, so a fade never passes through grey on its way
// between white and the scene.
Color FadeWhite(float alpha) {
  return Color(1, 1, 1, std::clamp(alpha, 0.0f, 1.0f));
}
}  // namespace

Sequence UIManager::FadeOut() {
  fadeImage->gameObject()->SetActive(true);
  float time = 0;
  while (time < 0.5f) {
    // Alpha falls from 1 towards 0 over half a second; at time 0.25 it is 1 - 0.5 = 0.5.
    fadeImage->color = FadeWhite(1 - 2 * time);
    time += Time::deltaTime();
    co_await NextFrame{};
  }
  // The last step can leave a trace of white (0.04 at time 0.48), so hiding the image is what
  // completes the fade.
  fadeImage->gameObject()->SetActive(false);
}

// Leaves the image shown at the end, unlike FadeOut, so the white cover stays up while the next
// level is brought in.
Sequence UIManager::FadeIN() {
  fadeImage->gameObject()->SetActive(true);
  float time = 0;
  while (time < 0.5f) {
    fadeImage->color = FadeWhite(2 * time);
    time += Time::deltaTime();
    co_await NextFrame{};
  }
}

Sequence UIManager::LoadNextLevelRotine() {
  // Waits for the whole fade; restarting sooner would let the change of level show through the
  // half-white cover.
  co_await StartSequence(FadeIN());
  GameManager::instance->OnRestartLevel();
}

Sequence UIManager::StartGamePressed() {
  explostionWhite->Play();
  // The level starts a quarter second into the burst, together with the pop and the buzz.
  co_await Seconds{0.25f};
  LevelManager::instance->StartPlaying();
  AudioManagerMain::instance->Play("pop");
  Vibration::Vibrate(35);
}

Sequence UIManager::LevelCompletedWait(float progressValue) {
  co_await Seconds{1.5f};
  winPanel->gameObject()->SetActive(true);
  inGameHolder->SetActive(false);
  co_await NextFrame{};
  // Turns a fraction into a percentage, a frame after the panel is shown: 0.85 becomes 85, and a
  // value outside 0 to 1 is held to the nearer end.
  winPanel->SetProgreesVale(std::clamp(progressValue * 100.0f, 0.0f, 100.0f));
  matchText->SetActive(false);
}

Sequence UIManager::NoAdAvailble() {
  noAdText->gameObject()->SetActive(true);
  float time = 0;
  while (time < 0.3f) {
    // Opens the text from a flat line to full height: x stays 1 throughout, while y is 0.5 at time
    // 0.15.
    noAdText->localScale = Blend(Vec3(1, 0, 0), Vec3(1, 1, 1), time / 0.3f);
    time += Time::deltaTime();
    co_await NextFrame{};
  }
  co_await Seconds{0.5f};
  noAdText->gameObject()->SetActive(false);
}

}  // namespace denim
