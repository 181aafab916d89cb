// Screen/world conversions: bottom-left pixels, a left-handed frame looking along +z.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/World.h"

namespace denim {
namespace {

// The screen size is shared by all cameras, so it is set before each test and put back afterwards;
// the round trip below changes it.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Camera::SetScreenSize(1080, 1920);
    cam = world.CreateObject("Camera")->AddComponent<Camera>();
  }
  void TearDown() override { Camera::SetScreenSize(1080, 1920); }
  World world;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, AxesMapToTheScreenTheGameExpects) {
  // An unmoved camera puts a point on its axis at half of 1080 and 1920, and z comes back as the
  // distance in front.
  const Vec3 centre = cam->WorldToScreenPoint({0, 0, 5});
  EXPECT_NEAR(centre.x, 540, 1e-3);
  EXPECT_NEAR(centre.y, 960, 1e-3);
  EXPECT_NEAR(centre.z, 5, 1e-5);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 540);  // +x is right
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 960);  // +y is up (bottom-left origin)
  const Ray r = cam->ScreenPointToRay({540, 960});
  EXPECT_NEAR(r.direction.z, 1, 1e-5);
}

TEST_F(CameraTest, ScreenAndWorldRoundTripWithinAPixel) {
  struct Pose {
    Vec3 position;
    Vec3 euler;
    float fov;
    Vec2 screen;
  };
  const Pose poses[] = {
      {{0, 1.2f, -3}, {0, 0, 0}, 60, {1080, 1920}},
      {{0.3f, 2, -1.5f}, {20, 0, 0}, 40, {1080, 1920}},
      {{-2, 0.5f, 4}, {10, 150, 5}, 75, {540, 960}},
      {{5, -1, 0}, {-30, 270, 0}, 30, {1920, 1080}},
  };
  // The third number is the depth in world units. The same pixels serve every pose, so on the 540
  // by 960 screen {1079, 1919} lies outside the view and must still round-trip without clamping.
  const Vec3 pixels[] = {{0, 0, 1}, {1079, 1919, 2.5f}, {300, 1500, 0.5f}, {540, 10, 10}};
  for (const Pose& p : poses) {
    Camera::SetScreenSize(static_cast<int>(p.screen.x), static_cast<int>(p.screen.y));
    cam->transform()->localPosition = p.position;
    cam->transform()->SetEulerAngles(p.euler);
    cam->fieldOfView = p.fov;
    const Mat4 vp = cam->ProjectionMatrix() * cam->ViewMatrix();
    for (const Vec3& px : pixels) {
      const Vec3 w = cam->ScreenToWorldPoint(px);
      const Vec3 back = cam->WorldToScreenPoint(w);
      EXPECT_NEAR(back.x, px.x, 1.0f);
      EXPECT_NEAR(back.y, px.y, 1.0f);
      EXPECT_NEAR(back.z, px.z, 1e-3f);
      // The matrices the GPU uses put the point on the same pixel.
      const Vec4 clip = vp * Vec4(w, 1);
      // Clip coordinates divided by w run from -1 to 1 across the screen, so 0 gives 540 on a
      // width of 1080. The y line needs no flip, as the origin is at the bottom left.
      EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f * p.screen.x, px.x, 1.0f);
      EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f * p.screen.y, px.y, 1.0f);
      // The ray through the pixel passes through the point.
      const Ray r = cam->ScreenPointToRay(Vec2(px));
      const Vec3 toPoint = w - r.origin;
      // For a unit direction the cross product's length is the point's distance from the ray's
      // line. The tolerance grows with the distance from the origin: 0.0101 at 10 units.
      EXPECT_NEAR(glm::length(glm::cross(r.direction, toPoint)), 0,
                  1e-3f * glm::length(toPoint) + 1e-4f);
    }
  }
}

}  // namespace
}  // namespace denim
