// Tweens: move a value over a duration with an ease (default out-quad). A tween reads its
// start value when it starts, writes in step 5 of every frame after the one it started in,
// ends exactly on its end value, and dies quietly with its target. Two tweens on one value
// both write; the later-started one writes last. No tween is killed implicitly.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace denim {

class Transform;
class Camera;
class RectTransform;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
  OutElastic
};

float Evaluate(Ease ease, float t);

class TweenSystem;

// Names a tween; setters after the start are fine (they apply from the next write on).
class Tween {
 public:
  Tween() = default;
  Tween& SetEase(Ease ease);
  Tween& SetDelay(float seconds);
  Tween& OnComplete(std::function<void()> fn);
  bool IsActive() const;
  void Kill();
  uint32_t id = 0;
};

class TweenSystem {
 public:
  struct State {
    uint32_t id = 0;
    LifeId target;
    std::function<void(float eased, bool done)> apply;
    std::function<void()> onComplete;
    float duration = 0;
    float elapsed = 0;
    float delay = 0;
    Ease ease = Ease::OutQuad;
    int64_t startFrame = 0;
    bool killed = false;
  };

  Tween Add(const Object* target, float duration, std::function<void(float, bool)> apply);
  State* Find(uint32_t id);
  void Advance(float dt, int64_t frame);
  size_t Count() const { return tweens_.size(); }

 private:
  std::vector<State> tweens_;
  uint32_t nextId_ = 1;
};

// The tweening facility, on the current World.
struct Tweens {
  static Tween Move(Transform* t, Vec3 to, float duration);
  static Tween MoveLocal(Transform* t, Vec3 to, float duration);
  // Through the points in order, at an even speed along the path.
  static Tween MovePath(Transform* t, std::vector<Vec3> points, float duration);
  // To `to` in `numJumps` arcs rising `power` above the straight line.
  static Tween Jump(Transform* t, Vec3 to, float power, int numJumps, float duration);
  static Tween Rotate(Transform* t, Quat to, float duration);
  static Tween RotateEuler(Transform* t, Vec3 degrees, float duration);
  static Tween LocalRotate(Transform* t, Quat to, float duration);
  static Tween Scale(Transform* t, Vec3 to, float duration);
  static Tween FieldOfView(Camera* c, float to, float duration);
  static Tween AnchorPos(RectTransform* r, Vec2 to, float duration);
  // A float of a live object, read and written through the given functions.
  static Tween Value(const Object* owner, std::function<float()> get,
                     std::function<void(float)> set, float to, float duration);
};

}  // namespace denim
