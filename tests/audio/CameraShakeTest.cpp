#include "audio/CameraShake.h"

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

namespace denim {
namespace {

using test::ExpectNear;

// Frames of 1/8 s; the repeats (every 0.005 s) run once a frame.
constexpr double kDt = 0.125;
const Vec3 kHome(1, 2, -10);

class Shake : public test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    CameraShake::instance = nullptr;
    cam = MainCamera(kHome);
    shake = cam->gameObject()->AddComponent<CameraShake>();
    Frames(1, kDt);  // Start takes the camera of its own object
  }
  Vec3 At() const { return cam->transform()->Position(); }
  // Runs `n` frames and says whether the camera moved in each of them.
  std::vector<bool> Moves(int n) {
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) {
      const Vec3 before = At();
      Frames(1, kDt);
      out.push_back(At() != before);
    }
    return out;
  }
  Camera* cam = nullptr;
  CameraShake* shake = nullptr;
};

TEST_F(Shake, AShakeWandersWithinTheMagnitudePerStepAndReturnsAfterTheShakeTime) {
  ASSERT_EQ(shake->mainCamera.Get(), cam);
  shake->ShakeIt();
  EXPECT_EQ(shake->cameraInitialPosition, kHome);
  for (int i = 0; i < 3; ++i) {
    const Vec3 before = At();
    Frames(1, kDt);
    const Vec3 step = At() - before;
    EXPECT_LE(std::abs(step.x), shake->shakeMagnetude);
    EXPECT_LE(std::abs(step.y), shake->shakeMagnetude);
    EXPECT_EQ(step.z, 0);
    EXPECT_NE(step, Vec3(0));
  }
  Frames(1, kDt);  // 0.5 s after the start: the stop
  EXPECT_EQ(At(), kHome);
  EXPECT_FALSE(shake->IsInvoking("StartCameraShaking"));
  EXPECT_EQ(Moves(4), std::vector<bool>(4, false));
}

TEST_F(Shake, ANestedStartRestoresTheDisplacedPositionAndTheFirstStopEndsAllJitter) {
  shake->ShakeIt();
  Frames(2, kDt);  // 0.25 s into the first shake
  const Vec3 displaced = At();
  ASSERT_NE(displaced, kHome);
  shake->ShakeIt();
  EXPECT_EQ(shake->cameraInitialPosition, displaced);
  Frames(2, kDt);  // 0.5 s after the first start: its stop cancels both repeats
  EXPECT_EQ(At(), displaced);
  EXPECT_FALSE(shake->IsInvoking("StartCameraShaking"));
  EXPECT_EQ(Moves(4), std::vector<bool>(4, false));  // the second stop puts it there again
  EXPECT_EQ(At(), displaced);
}

TEST_F(Shake, AStopCancelsOnlyTheRepeatsOfItsOwnName) {
  shake->endshakeTime = 1;
  shake->ShakeItDeath();
  shake->ShakeIt();
  Frames(4, kDt);  // the normal stop at 0.5 s
  EXPECT_FALSE(shake->IsInvoking("StartCameraShaking"));
  EXPECT_TRUE(shake->IsInvoking("StartEndCameraShaking"));
  EXPECT_EQ(Moves(3), std::vector<bool>(3, true));  // the end shake goes on
  Frames(1, kDt);
  EXPECT_FALSE(shake->IsInvoking("StartEndCameraShaking"));
  EXPECT_EQ(At(), kHome);
}

TEST_F(Shake, AnOpenShakeJittersUntilStoppedAndThenForATenthOfASecondMore) {
  shake->StartShaking();
  Frames(80, kDt);  // 10 s: still going
  EXPECT_TRUE(shake->IsInvoking("StartCameraShaking"));
  shake->StopShaking();
  Frames(1, 0.0625);  // the jitter goes on for 0.1 s more
  EXPECT_TRUE(shake->IsInvoking("StartCameraShaking"));
  EXPECT_NE(At(), kHome);
  Frames(1, 0.0625);
  EXPECT_EQ(At(), kHome);
  EXPECT_FALSE(shake->IsInvoking("StartCameraShaking"));
}

TEST_F(Shake, ThePerFrameShakeRunsOnScaledTimeAndAZeroShakeTimeOnlyRestores) {
  shake->shakeTime = 0;
  cam->transform()->localPosition = Vec3(4, 4, 4);
  shake->ShakeItPerFrame();
  EXPECT_EQ(At(), Vec3(4, 4, 4));

  shake->shakeTime = 0.5f;
  shake->ShakeItPerFrame();
  world.timeScale = 0;
  EXPECT_EQ(Moves(10), std::vector<bool>(10, true));  // no game time passes: it goes on
  world.timeScale = 1;
  Frames(4, kDt);
  EXPECT_EQ(At(), Vec3(4, 4, 4));
}

TEST_F(Shake, ASecondShakeDestroysItsObjectAndNoCameraIsOneErrorLine) {
  SceneObject* other = world.CreateObject("Shake2");
  other->AddComponent<CameraShake>();
  Frames(1, kDt);
  EXPECT_EQ(world.Find("Shake2", true), nullptr);
  EXPECT_EQ(CameraShake::instance.Get(), shake);

  shake->mainCamera = nullptr;
  AsBinding(shake, [&] { shake->ShakeIt(); });
  EXPECT_EQ(Lines("error").size(), 1u);
  Frames(8, kDt);
  EXPECT_EQ(Lines("error").size(), 1u);
}

}  // namespace
}  // namespace denim
