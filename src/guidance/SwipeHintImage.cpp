/*
 * Drives a hint hand over the screen as swipes, swings, paths, drags between scene points or
 * flashes. Most public starts follow one pattern: stop the running sequence, open the moveBetween
 * gate if the motion uses it, begin the new sequence and switch the image on. The motions share
 * the same rectangle and image, so two at once would overwrite each other. Swipes and swings use
 * anchored positions, while scene targets are projected by the camera into overlay pixels.
 */
#include "guidance/SwipeHintImage.h"

#include "guidance/HintAnimateCanvas.h"
#include "platform/Camera.h"
#include "platform/ContentError.h"
#include "platform/RectTransform.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace denim {

Ref<SwipeHintImage> SwipeHintImage::instance;

namespace {
constexpr float kAppear = 0.3f;
constexpr float kVanishAndGrow = 0.5f;
constexpr float kVanish = 0.3f;
// A full cycle of appear, swipe and vanish lasts about 0.3 + 0.75 + 0.5 = 1.55 s.
constexpr float kSwipe = 0.75f;  // one travel of a swipe, a path segment or a scene travel
constexpr float kSwing = 1.0f;

// The clock of one phase: advance, then apply, then wait; the length is tested after each
// frame, so a phase runs at least one frame and its first frame is already one frame in.
// A gated phase (one that runs "while moveBetween") also tests the gate before every frame,
// the first included.
struct Phase {
  explicit Phase(float len) : length(len) {}
  // With a length of 0.3 s and frames of 0.2 s the phase runs twice, at 0.2 and 0.4. A closed gate
  // wins over the first-frame rule, so a gated phase can run no frame at all.
  bool Running(bool gate) {
    if (!gate) return false;
    if (first) {
      first = false;
      return true;
    }
    return time < length;
  }
  // Returns the time already advanced, so the caller applies this frame's value.
  float Advance() { return time += Time::deltaTime(); }
  float length;
  float time = 0;
  bool first = true;
};
}  // namespace

void SwipeHintImage::Awake() {
  RegisterSingleton(instance, this, SingletonRule::LogDuplicate, false, "hint error");
  canvasGroup = GetComponent<CanvasGroup>();
  hintAnimateCanvas = GetComponent<HintAnimateCanvas>();
  myrect = GetComponent<RectTransform>();
}

void SwipeHintImage::Start() {
  // A camera assigned beforehand is kept.
  if (!mainCamera) mainCamera = Camera::main;
}

// --- operations ---

void SwipeHintImage::SwipeUp() {
  // The four single swipes differ only in the axis and in which end of the range comes first; the
  // other coordinate is 0.
  Stop();
  Begin(MoveImage({0, moveYRange.x}, {0, moveYRange.y}));
  Activate();
}

void SwipeHintImage::SwipeDown() {
  Stop();
  Begin(MoveImage({0, moveYRange.y}, {0, moveYRange.x}));
  Activate();
}

void SwipeHintImage::SwipeRight() {
  Stop();
  Begin(MoveImage({moveXRange.x, 0}, {moveXRange.y, 0}));
  Activate();
}

void SwipeHintImage::SwipeLeft() {
  Stop();
  Begin(MoveImage({moveXRange.y, 0}, {moveXRange.x, 0}));
  Activate();
}

void SwipeHintImage::SwipeLeftRight(float yPos) {
  Stop();
  // Opened before the motion begins: with the gate still closed from an earlier hint the hand
  // would appear and fade without swinging.
  moveBetween = true;
  Begin(MoveImageLoop({moveXRange.y, yPos}, {moveXRange.x, yPos}));
  Activate();
}

void SwipeHintImage::SwipeBetweenPoints(const std::vector<Vec2>& points) {
  // With a single point MoveImagePoints would have no segment to wait in, and its outer loop would
  // spin without ever yielding the frame. Throwing before Stop leaves the current hint running.
  if (points.size() < 2) {
    throw ContentError("hint path needs at least two points, has " + std::to_string(points.size()));
  }
  Stop();
  moveBetween = true;
  Begin(MoveImagePoints(points));
  Activate();
}

void SwipeHintImage::SwipeFromTo(Vec3 posTarget1, Vec3 posTarget2) {
  Stop();
  if (!canvasGroup) throw ContentError("SwipeHintImage has no canvasGroup");
  // A group left at alpha 0 would hide the hand whatever colour the image has.
  canvasGroup->alpha = 1;
  moveBetween = true;
  // Projected once, so later camera movement does not shift this motion; SwipeFromToTransform
  // projects again every cycle.
  const Vec3 from = ScreenPoint(posTarget1);
  const Vec3 to = ScreenPoint(posTarget2);
  Begin(MoveImageGlopalPosition(from, to));
  Activate();
}

void SwipeHintImage::SwipeFromToTransform(Transform* trans1, Transform* trans2) {
  Stop();
  if (!canvasGroup) throw ContentError("SwipeHintImage has no canvasGroup");
  canvasGroup->alpha = 1;
  moveBetween = true;
  Begin(MoveImageTransform(trans1, trans2));
  Activate();
}

// Does not stop a running motion, which would go on writing over these values.
void SwipeHintImage::ResetHand() {
  SetAnchored({0, 0});
  targetImgRect.Live()->color = whiteColor;
  targetImgRect->transform()->localScale = Vec3(1);
}

void SwipeHintImage::FlashHand(int countValue) {
  Stop();
  Activate();
  SetAnchored({0, 0});
  Begin(FlashHandAnim(countValue));
}

// Unlike FlashHand, leaves the hand where it was last put.
void SwipeHintImage::FlashHandInSamePos(int countValue) {
  Stop();
  Activate();
  Begin(FlashHandAnim(countValue));
}

// Only places the hand. A flash under way carries on at the new spot, since it writes nothing but
// colour; a moving motion would take the position back.
void SwipeHintImage::ChangeHandPos(Vec3 posTarget) {
  Activate();
  SetOverlayPosition(ScreenPoint(posTarget));
}

// Takes an overlay position in screen pixels, not an anchored one, and so needs no camera.
void SwipeHintImage::ChangeHandPosUI(Vec3 anchorPos) {
  Activate();
  SetOverlayPosition(anchorPos);
}

void SwipeHintImage::ChangeHandPos(RectTransform* posTarget) {
  if (!posTarget) throw ContentError("ChangeHandPos: no rectangle");
  Activate();
  SetOverlayPosition(posTarget->transform()->Position());
}

void SwipeHintImage::ChangeHandPos(Vec3 posTarget, int flashCounts) {
  Stop();
  Activate();
  SetOverlayPosition(ScreenPoint(posTarget));
  Begin(FlashHandAnim(flashCounts));
}

void SwipeHintImage::StopHand() {
  // With no sequence to stop, the hand's visibility is left as it is.
  if (!rotine.IsValid()) return;
  StopSequence(rotine);
  targetImgRect.Live()->gameObject()->SetActive(false);
}

// --- helpers ---

void SwipeHintImage::Stop() {
  if (rotine.IsValid()) StopSequence(rotine);
}

void SwipeHintImage::Activate() {
  targetImgRect.Live()->gameObject()->SetActive(true);
}

Vec3 SwipeHintImage::ScreenPoint(Vec3 world) const {
  if (!mainCamera) throw ContentError("SwipeHintImage has no camera");
  return mainCamera->WorldToScreenPoint(world);
}

void SwipeHintImage::SetAnchored(Vec2 p) {
  myrect.Live()->SetAnchoredPosition(p);
}

// The overlay's coordinates are screen pixels: all three components are written.
void SwipeHintImage::SetOverlayPosition(Vec3 p) {
  RectTransform* r = myrect.Live();
  r->Sync();  // a rectangle never laid out yet would take its anchored position back
  r->transform()->SetPosition(p);
  r->Sync();
}

void SwipeHintImage::SetLook(Color from, Color to, float f) {
  targetImgRect.Live()->color = Blend(from, to, f);
}

void SwipeHintImage::SetScale(Vec3 from, Vec3 to, float f) {
  targetImgRect.Live()->transform()->localScale = Blend(from, to, f);
}

void SwipeHintImage::Appear(float time) {
  // Halfway, at 0.15 s, the hand is half faded in and at scale 0.75.
  SetLook(clearcolor, whiteColor, time / kAppear);
  SetScale(Vec3(0.5f), Vec3(1), time / kAppear);
}

// Colour and scale reach their ends at 0.3 s and hold them for the phase's last 0.2 s.
void SwipeHintImage::VanishAndGrow(float time) {
  SetLook(whiteColor, clearcolor, time / 0.3f);
  SetScale(Vec3(1), Vec3(1.3f), time / 0.3f);
}

void SwipeHintImage::Vanish(float time) {
  SetLook(whiteColor, clearcolor, time / kVanish);
}

// --- motions ---

Sequence SwipeHintImage::FlashHandAnim(int count) {
  // One flash lasts about 1.15 s. A count of 0 or less ends at once, and the image object stays
  // active, though clear, after the last flash.
  for (int flashes = 0; flashes < count; ++flashes) {
    for (Phase p(0.5f); p.Running(true);) {
      SetLook(clearcolor, whiteColor, p.Advance() * 2);
      co_await NextFrame{};
    }
    // The hand is clear after 0.5 s and stays so for the last 0.15 s.
    for (Phase p(0.65f); p.Running(true);) {
      SetLook(whiteColor, clearcolor, p.Advance() * 2);
      co_await NextFrame{};
    }
  }
}

// Endless; only a stop ends it. The first appear happens wherever the hand was left.
Sequence SwipeHintImage::MoveImage(Vec2 startPos, Vec2 endPos) {
  for (;;) {
    for (Phase p(kAppear); p.Running(true);) {
      Appear(p.Advance());
      co_await NextFrame{};
    }
    for (Phase p(kSwipe); p.Running(true);) {
      SetAnchored(Blend(startPos, endPos, p.Advance() / kSwipe));
      co_await NextFrame{};
    }
    for (Phase p(kVanishAndGrow); p.Running(true);) {
      VanishAndGrow(p.Advance());
      co_await NextFrame{};
    }
    // Jumps back while the hand is clear, so the return is not seen.
    SetAnchored(startPos);
  }
}

Sequence SwipeHintImage::MoveImageLoop(Vec2 startPos, Vec2 endPos) {
  SetAnchored(startPos);
  for (Phase p(kAppear); p.Running(true);) {
    Appear(p.Advance());
    co_await NextFrame{};
  }
  // Closing the gate ends the current swing within a frame and gives the next one no frames, so
  // the hand fades out where it is.
  while (moveBetween) {
    for (Phase p(kSwing); p.Running(moveBetween);) {
      SetAnchored(Blend(startPos, endPos, p.Advance() / kSwing));
      co_await NextFrame{};
    }
    for (Phase p(kSwing); p.Running(moveBetween);) {
      SetAnchored(Blend(endPos, startPos, p.Advance() / kSwing));
      co_await NextFrame{};
    }
  }
  for (Phase p(kVanish); p.Running(true);) {
    Vanish(p.Advance());
    co_await NextFrame{};
  }
}

Sequence SwipeHintImage::MoveImagePoints(std::vector<Vec2> points) {
  SetAnchored(points[0]);
  for (Phase p(kAppear); p.Running(true);) {
    Appear(p.Advance());
    co_await NextFrame{};
  }
  while (moveBetween) {
    // Three points make two segments, about 1.5 s; the hand then jumps from the last point to the
    // first. Once the gate closes, the remaining segments pass without a frame.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      for (Phase p(kSwipe); p.Running(moveBetween);) {
        SetAnchored(Blend(points[i], points[i + 1], p.Advance() / kSwipe));
        co_await NextFrame{};
      }
    }
  }
  for (Phase p(kVanish); p.Running(true);) {
    Vanish(p.Advance());
    co_await NextFrame{};
  }
}

Sequence SwipeHintImage::MoveImageGlopalPosition(Vec3 startPos, Vec3 endPos) {
  for (;;) {
    SetOverlayPosition(startPos);
    // A closed gate is noticed here after the vanish, so the hand is already clear when the
    // sequence returns at the start point.
    if (!moveBetween) co_return;
    for (Phase p(kAppear); p.Running(moveBetween);) {
      Appear(p.Advance());
      co_await NextFrame{};
    }
    for (Phase p(kSwipe); p.Running(moveBetween);) {
      SetOverlayPosition(Blend(startPos, endPos, p.Advance() / kSwipe));
      co_await NextFrame{};
    }
    // Not gated, so a drag cut short by the gate still fades out instead of stopping in full view.
    for (Phase p(kVanishAndGrow); p.Running(true);) {
      VanishAndGrow(p.Advance());
      co_await NextFrame{};
    }
  }
}

// The ends are taken again at the start of every cycle, so a moving target is followed.
Sequence SwipeHintImage::MoveImageTransform(Ref<Transform> trans1, Ref<Transform> trans2) {
  for (;;) {
    const Vec3 startPos = ScreenPoint(trans1.Live()->Position());
    SetOverlayPosition(startPos);
    if (!moveBetween) co_return;
    // Both ends are now fixed until the next cycle; a target that moves during the swipe is caught
    // up with after the vanish.
    const Vec3 endPos = ScreenPoint(trans2.Live()->Position());
    for (Phase p(kAppear); p.Running(moveBetween);) {
      Appear(p.Advance());
      co_await NextFrame{};
    }
    for (Phase p(kSwipe); p.Running(moveBetween);) {
      SetOverlayPosition(Blend(startPos, endPos, p.Advance() / kSwipe));
      co_await NextFrame{};
    }
    // Runs even with the gate closed; the check at the top of the next cycle then ends the motion.
    for (Phase p(kVanishAndGrow); p.Running(true);) {
      VanishAndGrow(p.Advance());
      co_await NextFrame{};
    }
  }
}

}  // namespace denim
