/*
 * Runs tweens on transforms, a camera and a rect through a world stepped at 1/60 s, and checks the
 * values they write, which of two competing tweens prevails and when completion callbacks fire.
 * Tweens are started through static calls and advance only as the world steps, so expected values
 * follow from the number of frames. A separate test evaluates the easing curves directly, without
 * a world.
 */
#include "platform/Tweens.h"

#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/Trace.h"
#include "platform/World.h"

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60.0;

class TweensTest : public ::testing::Test {
 protected:
  void SetUp() override { Trace::CaptureToMemory(); }
  void TearDown() override { Trace::Close(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDt);
  }
  World world;
};

// The comparisons are exact, so the last write has to be the end value itself, not an
// interpolation that lands near it. A duration such as 0.37 s is about 22.2 frames and ends
// between two frames. The longest, 0.8 s, fits within the 60 frames.
TEST_F(TweensTest, EveryKindEndsExactlyOnItsEndValue) {
  Transform* t = world.CreateObject("t")->transform();
  Transform* local = world.CreateObject("l", t)->transform();
  Camera* cam = world.CreateObject("cam")->AddComponent<Camera>();
  RectTransform* rect = world.CreateObject("rect")->AddComponent<RectTransform>();
  Transform* jumper = world.CreateObject("j")->transform();
  Transform* walker = world.CreateObject("w")->transform();
  const Vec3 odd(0.1f, 0.7f, -3.3f);
  Tweens::Move(t, odd, 0.37f);
  Tweens::MoveLocal(local, Vec3(0.3f, 0.2f, 0.1f), 0.5f).SetEase(Ease::InOutSine);
  Tweens::Scale(t, Vec3(1.7f), 0.3f).SetEase(Ease::OutBack);
  Tweens::Rotate(t, QuatFromEuler({0, 33, 0}), 0.4f);
  Tweens::FieldOfView(cam, 60, 0.45f);
  Tweens::AnchorPos(rect, Vec2(-311.3f, 17.9f), 0.6f).SetEase(Ease::Linear);
  Tweens::Jump(jumper, Vec3(2, 0, 5), 1.5f, 2, 0.5f);
  Tweens::MovePath(walker, {Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0.3f, 0, 2.9f)}, 0.8f);
  Frames(60);
  EXPECT_EQ(t->Position(), odd);
  EXPECT_EQ(local->localPosition, Vec3(0.3f, 0.2f, 0.1f));
  EXPECT_EQ(t->localScale, Vec3(1.7f));
  EXPECT_EQ(t->Rotation(), QuatFromEuler({0, 33, 0}));
  EXPECT_EQ(cam->fieldOfView, 60);
  EXPECT_EQ(rect->anchoredPosition, Vec2(-311.3f, 17.9f));
  EXPECT_EQ(jumper->Position(), Vec3(2, 0, 5));
  EXPECT_EQ(walker->Position(), Vec3(0.3f, 0, 2.9f));
  EXPECT_EQ(world.Tweens().Count(), 0u);
}

TEST_F(TweensTest, DefaultEaseIsOutQuadAndNamedEasesApply) {
  Transform* a = world.CreateObject("a")->transform();
  Transform* b = world.CreateObject("b")->transform();
  Tweens::MoveLocal(a, Vec3(1, 0, 0), 1);
  Tweens::MoveLocal(b, Vec3(1, 0, 0), 1).SetEase(Ease::Linear);
  Frames(30);
  // Out-quad is 1 - (1 - p)^2, so at p = 0.5 it gives 1 - 0.25 = 0.75.
  EXPECT_NEAR(a->localPosition.x, 0.75f, 1e-4);  // out-quad at 0.5
  EXPECT_NEAR(b->localPosition.x, 0.5f, 1e-4);
}

TEST_F(TweensTest, LaterStartedTweenWinsEachFrameUntilItEnds) {
  Transform* t = world.CreateObject("t")->transform();
  Tweens::MoveLocal(t, Vec3(10, 0, 0), 1.0f).SetEase(Ease::Linear);
  Frames(1);
  Tweens::MoveLocal(t, Vec3(-1, 0, 0), 0.25f).SetEase(Ease::Linear);
  Frames(1);
  // The second read its start (x = 1/6, the first tween's first frame) and writes after the
  // first tween each frame.
  const float from = 10.0f / 60.0f;
  // About 0.167 - 1.167 / 15 = 0.089, as 0.25 s is 15 frames. Had the start been read after the
  // first tween's write in this frame, at x = 1/3, the result would be about 0.244.
  EXPECT_NEAR(t->localPosition.x, from + (-1 - from) / 15.0f, 1e-4);
  Frames(14);
  EXPECT_EQ(t->localPosition.x, -1.0f);
  // Once the later one ended, the earlier one, still running, writes again.
  Frames(1);
  EXPECT_NEAR(t->localPosition.x, 10.0f * 17.0f / 60.0f, 1e-3);
}

TEST_F(TweensTest, TweenWhoseTargetDiedStopsQuietly) {
  SceneObject* o = world.CreateObject("o");
  bool completed = false;
  Tweens::Move(o->transform(), Vec3(5, 0, 0), 0.5f).OnComplete([&] { completed = true; });
  Frames(5);
  world.Destroy(o);
  // The tween had 25 of its 30 frames left, so these frames run well past the point where it would
  // have completed.
  Frames(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(world.Tweens().Count(), 0u);
  EXPECT_TRUE(Trace::Events("error").empty());
}

TEST_F(TweensTest, CompletionMayStartTheNextTween) {
  Transform* t = world.CreateObject("t")->transform();
  int legs = 0;
  // The function hands itself on as the next callback and captures locals by reference, so both
  // must outlive the tweens. Calls 1 and 2 start moves to x = 1 and x = 2; call 3 starts nothing,
  // which leaves the object at x = 2.
  std::function<void()> leg = [&] {
    ++legs;
    if (legs < 3) Tweens::MoveLocal(t, Vec3(static_cast<float>(legs), 0, 0), 0.1f).OnComplete(leg);
  };
  Tweens::MoveLocal(t, Vec3(0, 1, 0), 0.1f).OnComplete(leg);
  Frames(30);
  EXPECT_EQ(legs, 3);
  EXPECT_EQ(t->localPosition, Vec3(2, 0, 0));
}

TEST(Ease, EndsAreFixedForEveryEase) {
  // Covers the values from 0 up to OutElastic, so an ease numbered after it would go unchecked
  // unless this bound moves.
  for (int e = 0; e <= static_cast<int>(Ease::OutElastic); ++e) {
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5) << e;
    EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5) << e;
  }
}

}  // namespace
}  // namespace denim
