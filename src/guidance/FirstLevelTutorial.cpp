/*
 * Each frame turns the state of the level, the sticker stage and the touch into at most one wanted
 * hint, and drives the hand only when that choice changes. NoteGestures first records finished
 * gestures in the store, then Wanted reads the store back to choose. Show always goes through
 * Hide, which uses showing_ to pick the right way to end the old motion.
 */
#include "guidance/FirstLevelTutorial.h"

#include "game/GameManager.h"
#include "game/LevelManager.h"
#include "game/SelectingShape_Manager.h"
#include "guidance/SwipeHintImage.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "ui/UIManager.h"

namespace denim {

void FirstLevelTutorial::Start() {
  if (!hand || !level || !stickers || !hud) {
    Log::Error("FirstLevelTutorial: a reference is missing; no hints this level");
    return;
  }
  const GameManager* game = GameManager::instance.Get();
  // Without a game manager the hints stay off.
  on_ = game && game->currentLevel == tutorialLevel;
  // Starting from the current stage keeps the first Update from taking it for a next press.
  lastStage_ = static_cast<int>(level->currentStage);
}

bool FirstLevelTutorial::IsDone(const char* key) {
  return Prefs::GetInt(key, 0) != 0;
}

void FirstLevelTutorial::MarkDone(const char* key) {
  // A drag calls this on every moving frame; returning here keeps it to a single save.
  if (IsDone(key)) return;
  Prefs::SetInt(key, 1);
  Prefs::Save();
}

bool FirstLevelTutorial::DraggingOnScene() {
  if (Input::touchCount() == 0) return false;
  const Touch t = Input::GetTouch(0);
  return t.phase == TouchPhase::Moved && !Input::IsPointerOverUI(t.fingerId);
}

void FirstLevelTutorial::Update() {
  if (!on_ || !hand || !level || !stickers || !hud) return;
  // Noted before the choice, so a gesture made in this frame already removes its hint.
  NoteGestures();
  const Hint wanted = Wanted();
  // Calling Show every frame would restart the motion and hold it at its beginning.
  if (wanted != showing_) Show(wanted);
}

void FirstLevelTutorial::NoteGestures() {
  // Only a next press moves the level on to its next stage.
  const int stage = static_cast<int>(level->currentStage);
  if (stage != lastStage_) MarkDone(kNextKey);
  lastStage_ = stage;
  // Leaving the painting stage sets the clock back to 0, so paintDelay counts afresh on each
  // entry.
  paintTime_ = level->currentStage == GameStages::paintImge ? paintTime_ + Time::deltaTime() : 0;
  if (!DraggingOnScene()) return;
  if (level->currentStage == GameStages::chooseSticker && stickers->hasDecal) {
    MarkDone(kStickerKey);
  }
  if (level->currentStage == GameStages::paintImge) MarkDone(kPaintKey);
}

FirstLevelTutorial::Hint FirstLevelTutorial::Wanted() const {
  const GameStage stage = level->currentStage;
  if (stage == GameStages::chooseSticker && stickers->hasDecal && !IsDone(kStickerKey)) {
    return Hint::Sticker;
  }
  if (stage == GameStages::paintImge && paintTime_ >= paintDelay && !IsDone(kPaintKey)) {
    return Hint::Paint;
  }
  // Checked last, so a due sticker or paint hint wins over a visible next button.
  const SceneObject* next = hud->nextButton.Get();
  if (next && next->activeInHierarchy() && !IsDone(kNextKey)) return Hint::Next;
  return Hint::None;
}

void FirstLevelTutorial::Show(Hint hint) {
  // Must come before showing_ is overwritten, because Hide reads the old hint from it.
  Hide();
  showing_ = hint;
  switch (hint) {
    case Hint::None:
      break;
    case Hint::Next:
      FlashOnNext();
      break;
    case Hint::Sticker:
      if (dragFrom && dragTo) hand->SwipeFromToTransform(dragFrom.Get(), dragTo.Get());
      break;
    case Hint::Paint:
      SwingOverPainting();
      break;
  }
}

void FirstLevelTutorial::Hide() {
  switch (showing_) {
    case Hint::None:
      break;
    case Hint::Next:
      // Flashing does not look at moveBetween, so its sequence has to be stopped outright.
      hand->StopHand();
      break;
    case Hint::Sticker:
    case Hint::Paint:
      hand->EndMovment();  // the looping motions fade out where they are
      break;
  }
  showing_ = Hint::None;
}

void FirstLevelTutorial::FlashOnNext() {
  auto* rect = hud->nextButton->GetComponent<RectTransform>();
  if (!rect) return;
  // The button's centre, whatever its pivot: under a screen canvas world units are pixels.
  const auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 are opposite: (100, 40) and (300, 120) give (200, 80). The hand is placed
  // first because the flash does not move it.
  hand->ChangeHandPosUI((corners[0] + corners[2]) * 0.5f);
  hand->FlashHandInSamePos(nextFlashes);
}

void FirstLevelTutorial::SwingOverPainting() {
  const Camera* camera = Camera::main.Get();
  const Transform* overlay = hand->transform()->Parent();
  const Canvas* canvas = overlay ? overlay->gameObject()->GetComponent<Canvas>() : nullptr;
  if (!camera || !paintSpot || !canvas) return;
  // The hint element is anchored at the centre of a full-screen canvas.
  const Vec3 screen = camera->WorldToScreenPoint(paintSpot->Position());
  // Shifts the origin to the screen centre, then turns pixels into canvas units. On a 1080 x 1920
  // screen at scale 2, pixel (800, 1160) becomes (130, 100), and a half width of 120 swings x
  // between 10 and 250.
  const Vec2 at = (Vec2(screen) - Camera::ScreenSize() * 0.5f) / canvas->scaleFactor();
  // Set before the call below, which copies both ends into the new motion.
  hand->moveXRange = {at.x - swingHalfWidth, at.x + swingHalfWidth};
  hand->SwipeLeftRight(at.y);
}

}  // namespace denim
