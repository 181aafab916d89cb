// The game scene as dressed: the second hand at the start area, the HUD's effects, the
// catwalk's decorations in front of its camera and the shake with each flash.
#include "content/SceneDressing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/CameraShake.h"
#include "game/LevelManager.h"
#include "game/StageHolder.h"
#include "platform/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

class DressedGame : public test::GameUiFixture {
 protected:
  Vec3 ScreenOf(const std::string& name) {
    return Camera::main->WorldToScreenPoint(Find(name)->transform()->Position());
  }
  // The catwalk stage's own children of that name.
  std::vector<SceneObject*> OnStage(const std::string& name) {
    std::vector<SceneObject*> out;
    Transform* stage = Find("CatwalkStage")->transform();
    for (int i = 0; i < stage->ChildCount(); ++i) {
      SceneObject* o = stage->GetChild(i)->gameObject();
      if (o->name == name) out.push_back(o);
    }
    return out;
  }
  void ToCatwalk() {
    Press("StartButton");
    Seconds(0.6);
    // Straight through the stages: the catwalk needs no sticker.
    for (int i = 0; i < 3; ++i) {
      LevelManager::instance->OnNextButtonPressed();
      Seconds(0.2);
    }
    Seconds(0.6);  // she is on stage
  }
};

TEST_F(DressedGame, TheSecondHandSwingsAcrossTheModelAtTheStartAreaUntilTheTap) {
  LoadGame();
  SceneObject* hand = Find("SecondHintHand");
  ASSERT_TRUE(hand->activeInHierarchy());
  // Her feet and hips on the screen; the hand's fingertip sweeps across her, between them.
  const Vec3 model = ScreenOf("StartArea");
  const Vec3 hips = Camera::main->WorldToScreenPoint(Find("StartArea")->transform()->Position() +
                                                     Vec3(0, 0.8f, 0));
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    const Vec3 p = hand->transform()->Position();
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    EXPECT_GT(p.y, model.y);
    EXPECT_LT(p.y, hips.y);
  }
  EXPECT_LT(lo, model.x);
  EXPECT_GT(hi, model.x);
  Press("StartButton");
  EXPECT_FALSE(Find("SecondHandHolder")->activeInHierarchy());
}

TEST_F(DressedGame, TheHudsEffectsRunOnTheirControls) {
  LoadGame();
  // The coin icon spins in and lands upright, at about its full size.
  Transform* coin = Find("CoinIcon")->transform();
  EXPECT_LT(coin->localScale.x, 0.2f);
  Seconds(1.4);
  EXPECT_NEAR(coin->localScale.x, 1, 0.05f);
  const float tilt = std::fmod(coin->EulerAngles().z + 360.0f, 360.0f);
  EXPECT_LT(std::min(tilt, 360 - tilt), 10.0f) << tilt;

  // The next button pulses about its own centre while it shows.
  Press("StartButton");
  SceneObject* next = Find("NextButton");
  Seconds(0.4);  // shown with the colour stage, and laid out
  const auto before = next->GetComponent<RectTransform>()->GetWorldCorners();
  float biggest = 1;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    biggest = std::max(biggest, next->transform()->localScale.x);
  }
  EXPECT_GT(biggest, 1.05f);
  EXPECT_LT(biggest, 1.1f);
  const auto after = next->GetComponent<RectTransform>()->GetWorldCorners();
  const Vec3 c0 = (before[0] + before[2]) * 0.5f, c1 = (after[0] + after[2]) * 0.5f;
  EXPECT_NEAR(c0.x, c1.x, 0.5f);
  EXPECT_NEAR(c0.y, c1.y, 0.5f);

  // The share panel fades in; its photo button grows and shrinks.
  UIManager::instance->ShowEndScreenShare();
  Frames(1);
  auto* group = Find("ShareEndPanel")->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_LT(group->alpha, 0.5f);
  Transform* photo = Find("PhotoButton")->transform();
  float grown = 1;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    grown = std::max(grown, photo->localScale.x);
  }
  EXPECT_EQ(group->alpha, 1);
  EXPECT_GT(grown, 1.05f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DressedGame, TheCatwalksDecorationsMoveInFrontOfItsCameraClearOfHerPathAndTheHud) {
  LoadGame();
  ToCatwalk();
  const Camera& camera = *Camera::main;
  int seen = 0;
  for (const char* name : {"StageLight", "Balloon", "Sparkle"}) {
    for (SceneObject* o : OnStage(name)) {
      const Vec3 s = camera.WorldToScreenPoint(o->transform()->Position());
      EXPECT_GT(s.z, camera.nearClipPlane) << name;
      EXPECT_GT(s.x, 0) << name;
      EXPECT_LT(s.x, kWidth) << name;
      EXPECT_GT(s.y, 0) << name;
      // Below the top bar, the tracker and the wish card.
      EXPECT_LT(s.y, kHeight * 0.8f) << name;
      // Beside her path down the middle of the runway (sparkles hang over the arch).
      if (std::string(name) != "Sparkle") {
        EXPECT_GT(std::abs(s.x - kWidth / 2.0f), kWidth * 0.12f) << name;
      }
      ++seen;
    }
  }
  EXPECT_EQ(seen, 9);
  // They move: the lights turn, the balloons drift, the sparkles face the camera.
  const Quat yoke = Find("StageLightYoke")->transform()->Rotation();
  const float balloon = Find("Balloon")->transform()->Position().y;
  Seconds(0.5);
  EXPECT_GT(std::abs(glm::dot(yoke, Find("StageLightYoke")->transform()->Rotation()) - 1), 1e-4f);
  EXPECT_NE(Find("Balloon")->transform()->Position().y, balloon);
  Transform* sparkle = Find("Sparkle")->transform();
  const Vec3 toCamera = glm::normalize(camera.transform()->Position() - sparkle->Position());
  EXPECT_GT(glm::dot(sparkle->Forward(), toCamera), 0.99f);
}

TEST_F(DressedGame, EachFlashShakesTheCameraAndPutsItBack) {
  LoadGame();
  ToCatwalk();
  Transform* cam = Camera::main->transform();
  const Vec3 rest = LevelManager::instance->stageHolder->cameraPos->Position();
  ASSERT_EQ(cam->Position(), rest);
  // The first shutter click comes 1 to 3.5 s after the stage shows.
  const size_t clicks = Count("sound");
  float moved = 0;
  for (int i = 0; i < 240 && moved == 0; ++i) {
    Frames(1);
    moved = glm::length(cam->Position() - rest);
  }
  ASSERT_GT(moved, 0) << "no shake in 4 s";
  EXPECT_GT(Count("sound"), clicks);
  EXPECT_LT(moved, 0.1f);  // a jolt, not a quake
  EXPECT_TRUE(CameraShake::instance->IsInvoking("StartCameraShaking"));
  Seconds(0.3);
  EXPECT_FALSE(CameraShake::instance->IsInvoking("StartCameraShaking"));
  EXPECT_EQ(cam->Position(), rest);
}

}  // namespace
}  // namespace denim
