#include "guidance/HintAnimateCanvas.h"

#include <gtest/gtest.h>

#include "platform/ui/CanvasGroup.h"
#include "support/WorldFixture.h"

namespace denim {
namespace {

class HintBlink : public test::WorldFixture {
 protected:
  HintAnimateCanvas* Make(int flashes, float flashTime) {
    RectTransform* rect = Element("Hint");
    group = rect->gameObject()->AddComponent<CanvasGroup>();
    child = Element("Hand", rect->transform());
    child->SetAnchoredPosition({300, 300});
    child->transform()->localScale = Vec3(2);
    auto* blink = rect->gameObject()->AddComponent<HintAnimateCanvas>();
    blink->canvasGroup = group;
    blink->flashsCount = flashes;
    blink->flashTime = flashTime;
    return blink;
  }
  CanvasGroup* group = nullptr;
  RectTransform* child = nullptr;
};

struct BlinkCase {
  const char* name;
  int flashes;
  float flashTime;
  double dt;
  std::vector<float> alphas;  // the opacity after the call, then after each frame
};

TEST_F(HintBlink, TheBlinkAppliesThenAdvancesWhileTimeIsAtMostItsLength) {
  const BlinkCase cases[] = {
      // Only the 0.6 s fade-out: 0, 0.125, ..., 0.5 applied, then the end value.
      {"no blinks",
       0,
       0.4f,
       0.125,
       {1, 1 - 0.125f / 0.6f, 1 - 0.25f / 0.6f, 1 - 0.375f / 0.6f, 1 - 0.5f / 0.6f, 0}},
      // A frame of 1 s: each half shows its start value for one frame, the fade-out 1.
      {"one-second frame", 2, 0.4f, 1.0, {1, 0.6f, 1, 0.6f, 1, 0}},
      // A half of exactly two frames runs three: the length is included.
      {"length included",
       1,
       0.25f,
       0.125,
       {1, 0.8f, 0.6f, 0.6f, 0.8f, 1, 1, 1 - 0.125f / 0.6f, 1 - 0.25f / 0.6f, 1 - 0.375f / 0.6f,
        1 - 0.5f / 0.6f, 0}},
  };
  for (const BlinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    HintAnimateCanvas* blink = Make(c.flashes, c.flashTime);
    Frames(1, c.dt);
    blink->StartAnimation();
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      EXPECT_NEAR(group->alpha, c.alphas[i], 1e-5f) << "step " << i;
      const bool last = i + 1 == c.alphas.size();  // the child is reset with the last step
      EXPECT_EQ(child->transform()->localScale, Vec3(last ? 1.0f : 2.0f)) << "step " << i;
      Frames(1, c.dt);
    }
  }
}

TEST_F(HintBlink, TheEndClearsTheGroupAndPutsTheFirstChildAtRest) {
  HintAnimateCanvas* blink = Make(0, 0.4f);
  Frames(1, 0.25);
  blink->StartAnimation();
  Frames(3, 0.25);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_EQ(child->transform()->localScale, Vec3(1));
  EXPECT_EQ(child->anchoredPosition, Vec2(25, -50));
}

TEST_F(HintBlink, StartsItselfOnActivationOnlyWhenAskedAndNoGroupIsOneErrorLine) {
  HintAnimateCanvas* blink = Make(1, 0.4f);
  blink->startAutamticly = true;
  group->alpha = 0.3f;
  blink->gameObject()->SetActive(false);
  blink->gameObject()->SetActive(true);
  EXPECT_EQ(group->alpha, 1);
  blink->startAutamticly = false;
  blink->gameObject()->SetActive(false);
  group->alpha = 0.3f;
  blink->gameObject()->SetActive(true);
  EXPECT_EQ(group->alpha, 0.3f);

  blink->canvasGroup = nullptr;
  AsBinding(blink, [&] { blink->StartAnimation(); });
  EXPECT_EQ(Lines("error").size(), 1u);
}

}  // namespace
}  // namespace denim
