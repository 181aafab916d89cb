// The screen overlay of a level: coin and level labels, the progress tracker, the stage
// controls, the white burst, the fades, the start sequence and the hand-over to the end
// panels. Every field but `instance` and `currentCoinsAmount` is an authored reference.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/render/Sprite.h"

namespace denim {

class Text;
class Image;
class ParticleSystem;
class RectTransform;
class RefrenceImage;
class WinPanel;

class UIManager : public Component {
 public:
  static Ref<UIManager> instance;

  std::vector<Ref<Text>> coinsText;
  Ref<RefrenceImage> refrenceImage;
  Ref<SceneObject> inGameHolder;
  Ref<Text> levelNumberText;
  Ref<SceneObject> secondHandHolder;
  Ref<Image> sliderImage;
  std::vector<Ref<Image>> stateImages;  // four: one per stage, in stage order
  SpritePtr inStateSprite;
  SpritePtr completedSprite;
  Ref<Image> counterFillImage;
  Ref<Text> remainProgressText;
  Ref<SceneObject> nextButton;
  Ref<SceneObject> doneButton;
  Ref<Image> fadeImage;
  Ref<ParticleSystem> explostionWhite;
  Ref<WinPanel> winPanel;
  Ref<SceneObject> matchText;
  Ref<SceneObject> screenShareEndPanel;
  Ref<SceneObject> levelSelectionHolder;
  Ref<SceneObject> colorPalete;
  Ref<SceneObject> selectingShape;
  Ref<SceneObject> selectingColorUI;
  Ref<Transform> noAdText;
  Ref<SceneObject> bottomArrows;
  int32_t currentCoinsAmount = 0;

  void Awake() override;
  void Start() override;

  // --- the HUD while a level is played ---
  void UpdateCoinsText(int32_t value);
  void ChangeLevelNumber(int32_t value);
  void ChangeProgressState(int value);
  void SetProgessTrackerActive(bool state);
  void SetProgressTrackValues(int remainCount, float fillValue);
  void SetProressFillValue(float fillValue);
  void SetProgressValue(float value);
  void ActivateNextButton();
  void DeActivateNextButton();
  void ActivateDoneButton();
  void DeActivateDoneButton();
  RectTransform* ReturnNextButtonTrans() const;
  // The flip button keeps its authored state whatever is asked.
  void ChangeFlipButtonState(bool value);
  void EnableArrowButtons();
  void DisableArrowButtons();
  void OnLeftArrowPressed() {}
  void OnRightArrowPressed() {}
  void OnArrowReleased() {}
  void EnableColorPalete();
  void DisableColorPalete();
  void EnableSelectingShape();
  void DisableSelectingShape();
  void ChangeSelectingColorState(bool value);
  void PlayWiteExplosion();
  void ShowSecondHandHolder(Vec2 newPos);
  void ChangeRefrenceImage(SpritePtr value);
  void RefrenceImageScale();
  void OnLevelSelectionButtonPressed();

  // --- framing a level ---
  void OnStartGamePressed();
  void ShowEndScreenShare();
  void LevelCompleted(float progressValue);
  void DoubleCoinsRewardReturn();
  void LoadNextLevel();
  void FadeINCall();
  void ShowNoAdAvailbeText();
  void FortuneWheelDoubleCoinCallBack() {}
  void AddCoinsAmount(int) {}
  void OnShowVideoToDoubleCoins() {}
  void ShowDailyRewardReady() {}
  void DailyRewardNotReady() {}

 private:
  static void SetShown(const Ref<SceneObject>& object, bool shown);
  void SetIcon(size_t index, const SpritePtr& sprite);

  Sequence FadeOut();
  Sequence FadeIN();
  Sequence LoadNextLevelRotine();
  Sequence StartGamePressed();
  Sequence LevelCompletedWait(float progressValue);
  Sequence NoAdAvailble();
};

}  // namespace denim
