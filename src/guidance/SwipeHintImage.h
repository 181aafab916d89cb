// The tutorial's pointing hand on the overlay: swipes along a line, swings until told to stop,
// follows a path, travels between two places of the scene or flashes on one spot. Every motion
// is one timed sequence on the game clock, and at most one runs at a time. It moves its own UI
// element (the hint element) and animates the colour and scale of the hand image below it.
// Reached only by authored bindings.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Camera;
class CanvasGroup;
class HintAnimateCanvas;
class Image;
class RectTransform;

class SwipeHintImage : public Component {
 public:
  static Ref<SwipeHintImage> instance;

  Vec2 moveYRange{-200, 200};  // low and high anchored y of the vertical swipes
  Vec2 moveXRange{-125, 125};  // left and right anchored x of the swipes and the swing
  Ref<Image> targetImgRect;    // the hand image
  Ref<Camera> mainCamera;      // none: the scene's main camera, before the first frame
  SequenceHandle rotine;       // the running (or last started) motion
  Ref<CanvasGroup> canvasGroup;
  Ref<HintAnimateCanvas> hintAnimateCanvas;  // held; nothing is called on it
  Color clearcolor{1, 1, 1, 0};
  Color whiteColor{1, 1, 1, 0.75f};
  bool moveBetween = false;  // keeps the looping motions going
  Ref<RectTransform> myrect;

  void Awake() override;
  void Start() override;

  void SwipeUp();
  void SwipeDown();
  void SwipeRight();
  void SwipeLeft();
  void SwipeLeftRight(float yPos);
  // Needs at least two points: a path with no segment is an authoring error.
  void SwipeBetweenPoints(const std::vector<Vec2>& points);
  void SwipeFromTo(Vec3 posTarget1, Vec3 posTarget2);
  void SwipeFromToTransform(Transform* trans1, Transform* trans2);
  void EndMovment() { moveBetween = false; }
  void ResetHand();
  void FlashHand() { FlashHand(20); }
  void FlashHand(int countValue);
  void FlashHandInSamePos(int countValue);
  void ChangeHandPos(Vec3 posTarget);
  void ChangeHandPosUI(Vec3 anchorPos);
  // At the rectangle's world position.
  void ChangeHandPos(RectTransform* posTarget);
  void ChangeHandPos(Vec3 posTarget, int flashCounts);
  void StopHand();

 private:
  void Stop();
  void Activate();
  void Begin(Sequence motion) { rotine = StartSequence(std::move(motion)); }
  Vec3 ScreenPoint(Vec3 world) const;
  void SetAnchored(Vec2 p);
  void SetOverlayPosition(Vec3 p);
  void SetLook(Color from, Color to, float f);
  void SetScale(Vec3 from, Vec3 to, float f);
  void Appear(float time);
  void VanishAndGrow(float time);
  void Vanish(float time);

  Sequence FlashHandAnim(int count);
  Sequence MoveImage(Vec2 startPos, Vec2 endPos);
  Sequence MoveImageLoop(Vec2 startPos, Vec2 endPos);
  Sequence MoveImagePoints(std::vector<Vec2> points);
  Sequence MoveImageGlopalPosition(Vec3 startPos, Vec3 endPos);
  Sequence MoveImageTransform(Ref<Transform> trans1, Ref<Transform> trans2);
};

}  // namespace denim
