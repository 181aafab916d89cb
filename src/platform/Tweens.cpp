/*
 * Starts tweens and steps them on the current World. Each function of Tweens reads the start value
 * at once and passes TweenSystem::Add a closure that writes the blended value. Advance then turns
 * elapsed time into an eased fraction, calls the closure, and on the last step runs the completion
 * callback. A Tween holds just an id that is looked up on each use, so a handle to a finished
 * tween does nothing.
 */
#include "platform/Tweens.h"

#include <cmath>

#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace denim {

float Evaluate(Ease ease, float t) {
  t = Clamp01(t);
  constexpr float kBack = 1.70158f;
  constexpr float kPi = 3.14159265358979f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InBack:
      // Dips below 0 before rising: t = 0.5 gives about -0.088, so a tweened value first backs
      // away from its target.
      return t * t * ((kBack + 1) * t - kBack);
    case Ease::OutBack: {
      const float u = t - 1;
      return u * u * ((kBack + 1) * u + kBack) + 1;
    }
    case Ease::InOutBack: {
      const float s = kBack * 1.525f;
      if (t < 0.5f) return (2 * t) * (2 * t) * ((s + 1) * 2 * t - s) / 2;
      const float u = 2 * t - 2;
      return (u * u * ((s + 1) * u + s) + 2) / 2;
    }
    case Ease::OutBounce: {
      if (t < 1 / 2.75f) return 7.5625f * t * t;
      if (t < 2 / 2.75f) {
        // Each later bounce shifts t so that its parabola is centred on 0, then lifts it. For t =
        // 0.5 the shift leaves about -0.045, and the result is 0.765625.
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
      }
      if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
      }
      t -= 2.625f / 2.75f;
      return 7.5625f * t * t + 0.984375f;
    }
    case Ease::OutElastic:
      // The formula misses the end slightly, giving about 1.0005 at t = 1, so both ends are
      // returned as they are.
      if (t <= 0 || t >= 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
  }
  return t;
}

// ---------------------------------------------------------------- handles

Tween& Tween::SetEase(Ease ease) {
  // Changing the ease midway keeps the elapsed time, so the value can jump to the new curve at the
  // next write.
  if (auto* s = World::Current().Tweens().Find(id)) s->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* s = World::Current().Tweens().Find(id)) s->delay = seconds;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* s = World::Current().Tweens().Find(id)) s->onComplete = std::move(fn);
  return *this;
}

bool Tween::IsActive() const {
  World* w = World::CurrentOrNull();
  return w && w->Tweens().Find(id) != nullptr;
}

void Tween::Kill() {
  // Only marks the state, because Advance may be walking the list. The value stays where the last
  // write left it, and onComplete does not run.
  if (auto* s = World::Current().Tweens().Find(id)) s->killed = true;
}

// ---------------------------------------------------------------- system

Tween TweenSystem::Add(const Object* target, float duration,
                       std::function<void(float, bool)> apply) {
  State s;
  s.id = nextId_++;
  s.target = target ? target->Life() : LifeId{};
  s.apply = std::move(apply);
  s.duration = duration;
  s.startFrame = World::Current().frameCount;
  tweens_.push_back(std::move(s));
  Tween t;
  t.id = tweens_.back().id;
  return t;
}

TweenSystem::State* TweenSystem::Find(uint32_t id) {
  for (State& s : tweens_) {
    if (s.id == id && !s.killed) return &s;
  }
  return nullptr;
}

void TweenSystem::Advance(float dt, int64_t frame) {
  // Completion callbacks may start tweens: walk by index over the count taken now.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    State& s = tweens_[i];
    // A tween started in frame 10 is first stepped in frame 11.
    if (s.killed || s.startFrame >= frame) continue;
    // The closures hold raw pointers to their targets, so this check has to come before apply.
    if (!Object::IsLive(s.target)) {
      s.killed = true;
      continue;
    }
    float step = dt;
    if (s.delay > 0) {
      s.delay -= dt;
      if (s.delay > 0) continue;
      // With a delay of 0.25 and frames of 0.1, the third frame ends the delay and passes on about
      // 0.05, so the start does not slip to a frame boundary.
      step = -s.delay;  // the part of the frame past the delay
      s.delay = 0;
    }
    s.elapsed += step;
    // A duration of zero or less finishes on its first step, which also keeps it out of the
    // division below.
    const bool done = s.duration <= 0 || s.elapsed >= s.duration;
    const float raw = done ? 1.0f : s.elapsed / s.duration;
    s.apply(Evaluate(s.ease, raw), done);
    if (!done) continue;
    s.killed = true;
    if (s.onComplete) {
      // Moved to a local first: a callback that starts a tween can grow tweens_ and relocate the
      // stored function while it runs.
      std::function<void()> fn = std::move(tweens_[i].onComplete);
      fn();
    }
  }
  // Erasing waits until the walk is over so that indexes hold, and keeps the order of the
  // remaining tweens, on which the order of writes depends.
  std::erase_if(tweens_, [](const State& s) { return s.killed; });
}

// ---------------------------------------------------------------- facility

namespace {
TweenSystem& Sys() {
  return World::Current().Tweens();
}

template <class V>
V Lerp(V a, V b, float f) {
  return a + (b - a) * f;
}

// Total length and the point at fraction f of a polyline.
Vec3 PointAlong(const std::vector<Vec3>& pts, float f) {
  float total = 0;
  for (size_t i = 1; i < pts.size(); ++i) total += glm::length(pts[i] - pts[i - 1]);
  float want = f * total;
  for (size_t i = 1; i < pts.size(); ++i) {
    const float seg = glm::length(pts[i] - pts[i - 1]);
    // For segments of length 3 and 1, f = 0.9 wants 3.6: the first uses up 3, and the point lies
    // 0.6 along the second. Repeated points have zero length and are passed over, which avoids
    // dividing by zero.
    if (want <= seg && seg > 0) return Lerp(pts[i - 1], pts[i], want / seg);
    want -= seg;
  }
  return pts.back();
}
}  // namespace

Tween Tweens::Move(Transform* t, Vec3 to, float duration) {
  const Vec3 from = t->Position();
  return Sys().Add(t, duration, [t, from, to](float e, bool done) {
    t->SetPosition(done ? to : Lerp(from, to, e));
  });
}

Tween Tweens::MoveLocal(Transform* t, Vec3 to, float duration) {
  const Vec3 from = t->localPosition;
  return Sys().Add(t, duration, [t, from, to](float e, bool done) {
    t->localPosition = done ? to : Lerp(from, to, e);
  });
}

Tween Tweens::MovePath(Transform* t, std::vector<Vec3> points, float duration) {
  // The empty handle has id 0, which Add does not give out first, since ids start at 1.
  if (points.empty()) return Tween{};
  // The path starts from the current position, so even a single point makes a segment.
  points.insert(points.begin(), t->Position());
  const Vec3 to = points.back();
  return Sys().Add(t, duration, [t, points = std::move(points), to](float e, bool done) {
    t->SetPosition(done ? to : PointAlong(points, e));
  });
}

Tween Tweens::Jump(Transform* t, Vec3 to, float power, int numJumps, float duration) {
  const Vec3 from = t->Position();
  const int jumps = numJumps < 1 ? 1 : numJumps;
  return Sys().Add(t, duration, [t, from, to, power, jumps](float e, bool done) {
    if (done) {
      t->SetPosition(to);
      return;
    }
    Vec3 p = Lerp(from, to, e);
    const float phase = e * static_cast<float>(jumps);
    // With two jumps, e = 0.25 gives phase 0.5, the top of the first arc, where 4 * 0.5 * 0.5 is 1
    // and the rise equals `power`.
    const float local = phase - std::floor(phase);
    p.y += power * 4 * local * (1 - local);  // one parabola per jump, peak `power`
    t->SetPosition(p);
  });
}

Tween Tweens::Rotate(Transform* t, Quat to, float duration) {
  const Quat from = t->Rotation();
  return Sys().Add(t, duration, [t, from, to](float e, bool done) {
    // Writes world rotation, so the local one is worked out again from the parent at each step,
    // even if the parent turns meanwhile.
    t->SetRotation(done ? to : glm::slerp(from, to, e));
  });
}

Tween Tweens::RotateEuler(Transform* t, Vec3 degrees, float duration) {
  return Rotate(t, QuatFromEuler(degrees), duration);
}

Tween Tweens::LocalRotate(Transform* t, Quat to, float duration) {
  const Quat from = t->localRotation;
  return Sys().Add(t, duration, [t, from, to](float e, bool done) {
    t->localRotation = done ? to : glm::slerp(from, to, e);
  });
}

Tween Tweens::Scale(Transform* t, Vec3 to, float duration) {
  const Vec3 from = t->localScale;
  return Sys().Add(t, duration, [t, from, to](float e, bool done) {
    t->localScale = done ? to : Lerp(from, to, e);
  });
}

Tween Tweens::FieldOfView(Camera* c, float to, float duration) {
  const float from = c->fieldOfView;
  return Sys().Add(c, duration, [c, from, to](float e, bool done) {
    c->fieldOfView = done ? to : Lerp(from, to, e);
  });
}

Tween Tweens::AnchorPos(RectTransform* r, Vec2 to, float duration) {
  const Vec2 from = r->anchoredPosition;
  return Sys().Add(r, duration, [r, from, to](float e, bool done) {
    r->anchoredPosition = done ? to : Lerp(from, to, e);
  });
}

Tween Tweens::Value(const Object* owner, std::function<float()> get, std::function<void(float)> set,
                    float to, float duration) {
  // `get` is called once, here; later changes to the value by others are overwritten by the next
  // `set`.
  const float from = get();
  return Sys().Add(owner, duration, [set = std::move(set), from, to](float e, bool done) {
    set(done ? to : Lerp(from, to, e));
  });
}

}  // namespace denim
