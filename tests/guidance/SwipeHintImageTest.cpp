#include "guidance/SwipeHintImage.h"

#include <gtest/gtest.h>

#include "guidance/HintAnimateCanvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "support/WorldFixture.h"

namespace denim {
namespace {

using test::ExpectNear;

// Frames of 1/8 s: the appear phase takes 3 frames, a swipe 6, the vanish-and-grow 4.
constexpr double kDt = 0.125;

class HintHand : public test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SwipeHintImage::instance = nullptr;
  }
  SwipeHintImage* Make(bool withGroup = true) {
    RectTransform* rect = Element("Hint");
    SceneObject* o = rect->gameObject();
    if (withGroup) o->AddComponent<CanvasGroup>();
    o->AddComponent<HintAnimateCanvas>();
    auto* hint = o->AddComponent<SwipeHintImage>();
    RectTransform* handRect = Element("HintHand", o->transform());
    hand = handRect->gameObject()->AddComponent<Image>();
    hand->gameObject()->SetActive(false);
    hint->targetImgRect = hand;
    Frames(1, kDt);  // Start, and a frame time for the first steps inside the calls
    return hint;
  }
  Vec2 Anchored(SwipeHintImage* h) const { return h->myrect->anchoredPosition; }
  bool Running(SwipeHintImage* h) const { return world.IsSequenceRunning(h->rotine); }
  Image* hand = nullptr;
};

TEST_F(HintHand, WhenCreatedItFindsItsPartsAndASecondOneLogsHintError) {
  SwipeHintImage* first = Make();
  EXPECT_TRUE(first->canvasGroup);
  EXPECT_TRUE(first->hintAnimateCanvas);
  EXPECT_TRUE(first->myrect);
  EXPECT_EQ(Lines("log"), std::vector<std::string>{});
  SwipeHintImage* second = Make();
  EXPECT_EQ(Lines("log"), std::vector<std::string>{"hint error"});
  EXPECT_EQ(SwipeHintImage::instance.Get(), first);
  second->SwipeUp();  // both keep working
  EXPECT_TRUE(Running(second));
}

struct SwipeCase {
  const char* name;
  void (SwipeHintImage::*op)();
  Vec2 from, to;
};

TEST_F(HintHand, EachSwipeAppearsWhereTheHandWasThenTravelsAndCyclesWhateverMoveBetweenSays) {
  const SwipeCase cases[] = {
      {"up", &SwipeHintImage::SwipeUp, {0, -200}, {0, 200}},
      {"down", &SwipeHintImage::SwipeDown, {0, 200}, {0, -200}},
      {"right", &SwipeHintImage::SwipeRight, {-125, 0}, {125, 0}},
      {"left", &SwipeHintImage::SwipeLeft, {125, 0}, {-125, 0}},
  };
  for (const SwipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SwipeHintImage* h = Make();
    h->FlashHand(1);
    Frames(12, kDt);  // the flash is over and leaves the hand at the centre, clear
    (h->*c.op)();
    EXPECT_TRUE(hand->gameObject()->activeSelf());
    // The first step runs inside the call and already shows one frame of progress.
    EXPECT_FLOAT_EQ(hand->color.a, 0.75f * 0.125f / 0.3f);
    EXPECT_FLOAT_EQ(hand->transform()->localScale.x, 0.5f + 0.5f * 0.125f / 0.3f);
    ExpectNear(Anchored(h), {0, 0});  // the first appear happens at the centre
    h->EndMovment();                  // changes nothing for a swipe
    Frames(3, kDt);                   // first frame of the travel: near the start
    ExpectNear(Anchored(h), c.from + (c.to - c.from) / 6.0f);
    EXPECT_FLOAT_EQ(hand->color.a, 0.75f);
    Frames(5, kDt);
    ExpectNear(Anchored(h), c.to);
    Frames(4, kDt);  // vanish-and-grow: clear at 0.3 s, held, scale 1.3
    EXPECT_FLOAT_EQ(hand->color.a, 0);
    EXPECT_FLOAT_EQ(hand->transform()->localScale.x, 1.3f);
    Frames(1, kDt);  // back to the start, appearing again
    ExpectNear(Anchored(h), c.from);
    EXPECT_TRUE(Running(h));
    Frames(40, kDt);
    EXPECT_TRUE(Running(h));
  }
}

TEST_F(HintHand, FlashHandZeroOnlySwitchesOnAndCentresAndFlashesEndClearInPlace) {
  SwipeHintImage* h = Make();
  h->myrect->SetAnchoredPosition({50, 60});
  hand->color = Color(1, 0, 0, 0.5f);
  h->FlashHand(0);
  EXPECT_TRUE(hand->gameObject()->activeSelf());
  ExpectNear(Anchored(h), {0, 0});
  EXPECT_EQ(hand->color, Color(1, 0, 0, 0.5f));
  EXPECT_FALSE(Running(h));

  // Two flashes of 4 + 6 frames; the hand stays where FlashHandInSamePos found it.
  h->myrect->SetAnchoredPosition({30, 40});
  hand->transform()->localScale = Vec3(2);
  h->FlashHandInSamePos(2);
  EXPECT_FLOAT_EQ(hand->color.a, 0.75f * 0.25f);  // blend by time x 2 from the first frame
  Frames(3, kDt);
  EXPECT_FLOAT_EQ(hand->color.a, 0.75f);
  Frames(15, kDt);
  EXPECT_TRUE(Running(h));
  Frames(1, kDt);
  EXPECT_TRUE(Running(h));
  Frames(1, kDt);
  EXPECT_FALSE(Running(h));
  EXPECT_EQ(hand->color, h->clearcolor);
  ExpectNear(Anchored(h), {30, 40});
  EXPECT_EQ(hand->transform()->localScale, Vec3(2));
  EXPECT_TRUE(hand->gameObject()->activeSelf());  // only StopHand switches it off
}

TEST_F(HintHand, EndMovmentDuringTheSwingStopsItWhereItIsAndFadesOutAtScaleOne) {
  SwipeHintImage* h = Make();
  h->SwipeLeftRight(40);
  ExpectNear(Anchored(h), {125, 40});
  Frames(4, kDt);  // appear (3 frames incl. the call's), then two frames of the swing
  const Vec2 at = Anchored(h);
  EXPECT_LT(at.x, 125);
  h->EndMovment();
  Frames(1, kDt);
  ExpectNear(Anchored(h), at);
  EXPECT_FLOAT_EQ(hand->color.a, 0.75f * (1 - 0.125f / 0.3f));
  Frames(2, kDt);
  EXPECT_TRUE(Running(h));
  Frames(1, kDt);
  EXPECT_FALSE(Running(h));
  EXPECT_EQ(hand->color, h->clearcolor);
  EXPECT_EQ(hand->transform()->localScale, Vec3(1));
  ExpectNear(Anchored(h), at);
  EXPECT_TRUE(hand->gameObject()->activeSelf());
}

TEST_F(HintHand, EndMovmentDuringTheSceneTravelRunsTheWholeVanishAndJumpsBack) {
  Camera* cam = MainCamera();
  SwipeHintImage* h = Make();
  const Vec3 a(0, 0, 5), b(1, 1, 5);
  const Vec3 sa = cam->WorldToScreenPoint(a), sb = cam->WorldToScreenPoint(b);
  h->SwipeFromTo(a, b);
  EXPECT_FLOAT_EQ(h->canvasGroup->alpha, 1);
  ExpectNear(h->transform()->Position(), sa);
  Frames(5, kDt);  // three frames into the travel
  ExpectNear(h->transform()->Position(), sa + (sb - sa) / 2.0f, 0.01f);
  h->EndMovment();
  Frames(4, kDt);  // the full vanish-and-grow, 4 frames
  EXPECT_TRUE(Running(h));
  EXPECT_FLOAT_EQ(hand->transform()->localScale.x, 1.3f);
  Frames(1, kDt);
  EXPECT_FALSE(Running(h));
  ExpectNear(h->transform()->Position(), sa, 0.01f);
  EXPECT_EQ(hand->color, h->clearcolor);

  // SwipeFromTo sets moveBetween again before its motion starts.
  h->SwipeFromTo(a, b);
  Frames(8, kDt);
  EXPECT_TRUE(Running(h));
  ExpectNear(h->transform()->Position(), sb, 0.01f);
}

TEST_F(HintHand, ATravelBetweenTwoObjectsFollowsThemCycleByCycle) {
  Camera* cam = MainCamera();
  SwipeHintImage* h = Make();
  SceneObject* from = world.CreateObject("From");
  SceneObject* to = world.CreateObject("To");
  from->transform()->localPosition = {0, 0, 5};
  to->transform()->localPosition = {1, 0, 5};
  h->SwipeFromToTransform(from->transform(), to->transform());
  Frames(2 + 6, kDt);
  ExpectNear(h->transform()->Position(), cam->WorldToScreenPoint({1, 0, 5}), 0.01f);
  to->transform()->localPosition = {-1, 0, 5};  // held for this cycle
  Frames(4, kDt);
  from->transform()->localPosition = {0, 1, 5};
  Frames(1, kDt);  // the next cycle takes both ends anew
  ExpectNear(h->transform()->Position(), cam->WorldToScreenPoint({0, 1, 5}), 0.01f);
  Frames(2 + 6, kDt);
  ExpectNear(h->transform()->Position(), cam->WorldToScreenPoint({-1, 0, 5}), 0.01f);
}

TEST_F(HintHand, APathRunsItsSegmentsAndJumpsBackToTheFirstPoint) {
  SwipeHintImage* h = Make();
  h->SwipeBetweenPoints({{0, 0}, {60, 0}, {60, 120}});
  ExpectNear(Anchored(h), {0, 0});
  Frames(2 + 6, kDt);
  ExpectNear(Anchored(h), {60, 0});
  Frames(6, kDt);
  ExpectNear(Anchored(h), {60, 120});
  Frames(1, kDt);  // segment 0 again: a jump back towards the first point
  ExpectNear(Anchored(h), {10, 0});
  h->EndMovment();
  Frames(1 + 3, kDt);  // the segment ends at once, the later one is skipped, then the vanish
  EXPECT_FALSE(Running(h));
  ExpectNear(Anchored(h), {10, 0});
}

TEST_F(HintHand, BadInputIsOneErrorLineAndTheRunningMotionGoesOn) {
  SwipeHintImage* h = Make(/*withGroup=*/false);
  h->SwipeUp();
  AsBinding(h, [&] { h->SwipeBetweenPoints({{5, 5}}); });
  AsBinding(h, [&] { h->SwipeBetweenPoints({}); });
  EXPECT_EQ(Lines("error").size(), 2u);
  EXPECT_TRUE(Running(h));                                      // a path too short changed nothing
  AsBinding(h, [&] { h->SwipeFromTo({0, 0, 5}, {1, 0, 5}); });  // no group, no camera
  AsBinding(h, [&] { h->ChangeHandPos(Vec3(0, 0, 5)); });       // no camera
  ASSERT_EQ(Lines("error").size(), 4u);
  EXPECT_NE(Lines("error")[3].find("camera"), std::string::npos);
  Frames(10, kDt);
  EXPECT_EQ(Lines("error").size(), 4u);
}

TEST_F(HintHand, PlacingLeavesTheMotionAloneAndStopHandSwitchesTheHandOff) {
  Camera* cam = MainCamera();
  SwipeHintImage* h = Make();
  h->StopHand();  // no motion yet: nothing
  EXPECT_FALSE(hand->gameObject()->activeSelf());
  h->ChangeHandPosUI({300, 400, 0});
  EXPECT_TRUE(hand->gameObject()->activeSelf());
  ExpectNear(h->transform()->Position(), {300, 400, 0});
  h->ChangeHandPos(Vec3(0.5f, 0, 5), 1);
  ExpectNear(h->transform()->Position(), cam->WorldToScreenPoint({0.5f, 0, 5}));
  EXPECT_TRUE(Running(h));

  h->SwipeLeftRight(0);
  Frames(3, kDt);
  h->ChangeHandPos(Vec3(0, 0, 5));  // the swing sets the anchored position again next frame
  Frames(1, kDt);
  ExpectNear(Anchored(h), {125 - 250 * 0.25f, 0});
  h->ResetHand();
  ExpectNear(Anchored(h), {0, 0});
  EXPECT_EQ(hand->color, h->whiteColor);
  EXPECT_TRUE(Running(h));
  h->StopHand();
  EXPECT_FALSE(Running(h));
  EXPECT_FALSE(hand->gameObject()->activeSelf());
}

TEST_F(HintHand, MotionsFollowTheGameClockAndAFrameOfAThirdOfASecondEndsAnAppear) {
  SwipeHintImage* h = Make();
  h->SwipeUp();
  const Vec2 at = Anchored(h);
  const float alpha = hand->color.a;
  world.timeScale = 0;
  Frames(20, kDt);
  EXPECT_EQ(Anchored(h), at);
  EXPECT_EQ(hand->color.a, alpha);
  world.timeScale = 1;
  Frames(1, 0.3);  // the appear ends in this frame
  EXPECT_FLOAT_EQ(hand->color.a, 0.75f);
  Frames(1, 0.3);
  ExpectNear(Anchored(h), {0, -200 + 400 * 0.4f});
}

}  // namespace
}  // namespace denim
