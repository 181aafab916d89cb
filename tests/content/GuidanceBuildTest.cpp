/*
 * Builds the hint content through its real builders, runs it at 60 frames a second and checks the
 * state it leaves. One test loads the registered guidance scene and reaches its parts through
 * static instances and object names, while the other hangs the second hand alone on a bare canvas
 * object. Both lean on a set-up that clears those statics first, so an instance found later
 * belongs to the current test.
 */
#include "content/GuidanceBuild.h"

#include <gtest/gtest.h>

#include "audio/CameraShake.h"
#include "content/Scenes.h"
#include "guidance/HintAnimateCanvas.h"
#include "guidance/SecondHintImage.h"
#include "guidance/SwipeHintImage.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "support/WorldFixture.h"

namespace denim {
namespace {

class GuidanceBuild : public test::WorldFixture {
 protected:
  // The scene table must be filled before a test asks for a scene index by name, so registration
  // happens here rather than in the tests.
  void SetUp() override {
    WorldFixture::SetUp();
    SwipeHintImage::instance = nullptr;
    CameraShake::instance = nullptr;
    RegisterScenes();
  }
};

TEST_F(GuidanceBuild, TheShowcaseRunsItsHandsLightsAndBalloonsWithoutAnError) {
  world.LoadSceneNow(World::SceneIndex("guidance"));
  SwipeHintImage* hint = SwipeHintImage::instance.Get();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->canvasGroup);
  EXPECT_TRUE(hint->hintAnimateCanvas);
  // Compares the raw pointers: the blink has to fade the very group the hint holds, not another
  // one in the scene.
  EXPECT_EQ(hint->hintAnimateCanvas->canvasGroup.Get(), hint->canvasGroup.Get());
  // The hand's authored placement is the blink's rest placement, so a blink never moves it.
  auto* handRect = hint->targetImgRect->GetComponent<RectTransform>();
  EXPECT_EQ(handRect->anchoredPosition, Vec2(25, -50));
  EXPECT_FALSE(hint->canvasGroup->blocksRaycasts);
  EXPECT_FALSE(hint->targetImgRect->raycastTarget);

  SceneObject* yoke = world.Find("StageLightYoke");
  ASSERT_NE(yoke, nullptr);
  const Quat before = yoke->transform()->localRotation;
  SceneObject* balloon = world.Find("Balloon");
  const Vec3 floatsAt = balloon->transform()->Position();
  // 90 frames are 1.5 s, enough for the yoke and balloon to leave the poses saved above.
  Frames(90, 1.0 / 60);
  EXPECT_TRUE(hint->targetImgRect->gameObject()->activeSelf());
  EXPECT_TRUE(world.IsSequenceRunning(hint->rotine));
  EXPECT_NE(yoke->transform()->localRotation, before);
  EXPECT_NE(balloon->transform()->Position(), floatsAt);
  EXPECT_LT(glm::length(balloon->transform()->Position() - floatsAt), 0.5f);
  ASSERT_TRUE(CameraShake::instance);
  CameraShake::instance->ShakeIt();
  Frames(60, 1.0 / 60);
  // Comparing with an empty list, not a size, makes a failure print the logged lines.
  EXPECT_EQ(Lines("error"), std::vector<std::string>{});
  EXPECT_EQ(Lines("warn"), std::vector<std::string>{});
}

TEST_F(GuidanceBuild, TheSecondHandSwingsOnceWhenSwitchedOnAndSwitchesItselfOff) {
  SceneObject* canvas = world.CreateObject("Overlay");
  SecondHintImage* second = BuildSecondHand(canvas->transform());
  EXPECT_FALSE(second->gameObject()->activeSelf());
  second->gameObject()->SetActive(true);
  // 420 frames, or 7 s, must outlast all the swings, since the count and the switch-off are read
  // only once at the end.
  Frames(60 * 7, 1.0 / 60);
  EXPECT_EQ(second->counts, 3);
  EXPECT_FALSE(second->gameObject()->activeSelf());
}

}  // namespace
}  // namespace denim
