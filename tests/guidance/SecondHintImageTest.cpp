/*
 * Runs the second hint hand through whole activations at fixed frame lengths and checks where it
 * stands, its colour and when it switches itself off. Everything starts from SetActive(true),
 * whose first step runs inside the call, so each test plays one frame beforehand to give that step
 * a frame time. The tests then read the position, the picture's colour and counts, which keeps its
 * value from one activation to the next.
 */
#include "guidance/SecondHintImage.h"

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "support/WorldFixture.h"

namespace denim {
namespace {

class SecondHand : public test::WorldFixture {
 protected:
  SecondHintImage* Make() {
    RectTransform* rect = Element("SecondHand");
    // Switched off before the component is added, so the sequence starts at the test's own
    // SetActive(true).
    rect->gameObject()->SetActive(false);
    hand = Element("Picture", rect->transform())->gameObject()->AddComponent<Image>();
    auto* second = rect->gameObject()->AddComponent<SecondHintImage>();
    second->targetImgRect = hand;
    return second;
  }
  Image* hand = nullptr;
};

TEST_F(SecondHand, HalfSecondFramesSwingInJumpsAndEndEachSwingOnItsEnd) {
  SecondHintImage* second = Make();
  auto* rect = second->GetComponent<RectTransform>();
  Frames(1, 0.5);
  std::vector<float> xs;
  second->gameObject()->SetActive(true);  // the fade-in ends in this first step
  EXPECT_EQ(hand->color, Color::White());
  EXPECT_EQ(hand->transform()->localScale, Vec3(1));
  for (int i = 0; i < 12; ++i) {
    Frames(1, 0.5);
    xs.push_back(rect->anchoredPosition.x);
  }
  // Each leg takes two frames, the midpoint 0 and then its end at 175 or -175. Three rounds there
  // and back make the 12 entries.
  EXPECT_EQ(xs, (std::vector<float>{0, 175, 0, -175, 0, 175, 0, -175, 0, 175, 0, -175}));
  Frames(1, 0.5);
  EXPECT_EQ(second->counts, 3);
  EXPECT_EQ(hand->color, Color::Clear());
  EXPECT_TRUE(second->gameObject()->activeSelf());
  Frames(1, 0.5);
  EXPECT_FALSE(second->gameObject()->activeSelf());
}

TEST_F(SecondHand, ASecondActivationFadesInAndOutWithoutSwinging) {
  SecondHintImage* second = Make();
  auto* rect = second->GetComponent<RectTransform>();
  Frames(1, 0.1);
  second->gameObject()->SetActive(true);
  Frames(80, 0.1);
  ASSERT_FALSE(second->gameObject()->activeSelf());
  ASSERT_EQ(second->counts, 3);
  second->gameObject()->SetActive(true);
  // Starts at 1 because the step inside SetActive(true) counts as a frame.
  int frames = 1;
  while (second->gameObject()->activeSelf() && frames < 100) {
    EXPECT_EQ(rect->anchoredPosition, Vec2(-175, -500));
    Frames(1, 0.1);
    ++frames;
  }
  EXPECT_LE(frames, 8);  // about 0.6 s
  EXPECT_EQ(hand->color, Color::Clear());
}

}  // namespace
}  // namespace denim
