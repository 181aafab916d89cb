/*
 * Drives the reference picture in a bare World and checks how its scale answers taps and the
 * enlargement at the start of a level. The fixture builds one object with its image and runs a
 * frame before the test body. Tests then call the operations directly, step time at 60 frames a
 * second, and read the scale and the two flags. No input or drawing takes part.
 */
#include "ui/RefrenceImage.h"

#include <gtest/gtest.h>

#include "content/Pictures.h"
#include "platform/RectTransform.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/ui/Image.h"

namespace denim {
namespace {

class Reference : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* o = world.CreateObject("ReferenceImage");
    o->AddComponent<RectTransform>();
    image = o->AddComponent<Image>();
    ref = o->AddComponent<RefrenceImage>();
    ref->refImage = image;
    world.Step(kDt);
  }
  void Seconds(double s) {
    // Rounds to the nearest whole frame: 0.48 s is 28.8 frames, so 29 are run.
    for (int i = 0; i < static_cast<int>(s / kDt + 0.5); ++i) world.Step(kDt);
  }
  float Scale() const { return ref->transform()->localScale.x; }

  static constexpr double kDt = 1.0 / 60.0;
  World world;
  Image* image = nullptr;
  RefrenceImage* ref = nullptr;
};

TEST_F(Reference, StartEnlargementGrowsHoldsAndShrinksIgnoringTaps) {
  ref->SetStartScale();
  ref->OnImagePressed();  // ignored: animating
  Seconds(0.48);
  EXPECT_EQ(Scale(), 1);  // the 0.5 s pause
  // 18 more frames make 47 since the start, about 0.78 s: the growth is over and the picture is
  // held large, still deaf to taps.
  Seconds(0.3);
  EXPECT_EQ(Scale(), 3);
  ref->OnImagePressed();
  EXPECT_FALSE(ref->isBig);
  Seconds(1.3);
  EXPECT_EQ(Scale(), 1);
  EXPECT_FALSE(ref->isAnimating);
}

TEST_F(Reference, TwoQuickTapsEndEnlargedAndTheNextShrinks) {
  ref->OnImagePressed();
  Seconds(0.1);
  ref->OnImagePressed();  // ignored
  // The second tap is dropped, not queued: had it been kept, the picture would be shrinking or
  // small by now.
  Seconds(0.3);
  EXPECT_TRUE(ref->isBig);
  EXPECT_EQ(Scale(), 3);
  ref->OnImagePressed();
  Seconds(0.3);
  EXPECT_EQ(Scale(), 1);
  EXPECT_FALSE(ref->isBig);
}

TEST_F(Reference, StartScaleAfterATapStartsFromNormalAndLeavesIsBig) {
  ref->OnImagePressed();
  Seconds(0.3);
  ref->SetStartScale();
  Seconds(0.5);
  world.Step(kDt);  // the first growing frame jumps from 3 to near 1
  EXPECT_LT(Scale(), 1.5f);
  Seconds(2);
  EXPECT_EQ(Scale(), 1);
  EXPECT_TRUE(ref->isBig);
  // The start sequence left isBig set, so this tap takes the shrinking path although the picture
  // is at normal size.
  ref->OnImagePressed();  // shrinks from 3: jumps to enlarged first
  world.Step(kDt);
  EXPECT_GT(Scale(), 2.5f);
}

TEST_F(Reference, NewPictureDuringASequenceShowsAtOnceAndAStoppedOneLocksTaps) {
  ref->SetStartScale();
  ref->SetImageValue(Pictures::Sticker(3));
  EXPECT_EQ(image->sprite, Pictures::Sticker(3));
  EXPECT_TRUE(ref->isAnimating);
  // Switching the object off stops the running sequence, and switching it on again does not resume
  // it.
  ref->gameObject()->SetActive(false);
  ref->gameObject()->SetActive(true);
  ref->OnImagePressed();
  Seconds(0.5);
  EXPECT_FALSE(ref->isBig);  // still locked: the stopped sequence left isAnimating set
}

}  // namespace
}  // namespace denim
