// The first level's tutorial: the hint hand shows each gesture where the player needs it, one at
// a time. It flashes on the next button while that shows, drags over a new sticker preview
// while it waits to be placed, and swings over the jeans while the brush waits to paint. Each
// gesture, once done (a next press, a drag of the preview, a stroke of the brush), is written
// to the store and saved at once, so its hint never shows again; after level 1 none shows.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class LevelManager;
class SelectingShape_Manager;
class SwipeHintImage;
class UIManager;

class FirstLevelTutorial : public Component {
 public:
  enum class Hint { None, Next, Sticker, Paint };

  Ref<SwipeHintImage> hand;
  Ref<LevelManager> level;
  Ref<SelectingShape_Manager> stickers;
  Ref<UIManager> hud;          // its next button
  Ref<Transform> dragFrom;     // where a new sticker preview sits
  Ref<Transform> dragTo;       // where the hint drags it
  Ref<Transform> paintSpot;    // what the painting swing goes over
  int tutorialLevel = 1;       // the only level that shows hints
  int nextFlashes = 20;        // about 1.15 s each
  float swingHalfWidth = 120;  // UI units either side of the paint spot
  float paintDelay = 0.8f;     // seconds into painting: the camera has zoomed out by then

  // One store key a gesture; any value but 0 means done.
  static constexpr const char* kNextKey = "tutorialNextDone";
  static constexpr const char* kStickerKey = "tutorialStickerDone";
  static constexpr const char* kPaintKey = "tutorialPaintDone";

  void Start() override;
  void Update() override;

  Hint showing() const { return showing_; }
  // Whether the level shows hints at all (level 1, with the references in place).
  bool on() const { return on_; }

 private:
  static bool IsDone(const char* key);
  static void MarkDone(const char* key);
  void NoteGestures();
  Hint Wanted() const;
  void Show(Hint hint);
  void Hide();
  void FlashOnNext();
  void SwingOverPainting();
  // A finger moving over the scene (not over a control) this frame.
  static bool DraggingOnScene();

  bool on_ = false;
  Hint showing_ = Hint::None;
  int lastStage_ = 0;
  float paintTime_ = 0;  // seconds in the painting stage
};

}  // namespace denim
