/*
 * Checks that an orthographic camera maps screen corners to the same world x and y at two depths,
 * and that projecting back returns the pixel and the depth.
 */
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/World.h"

namespace denim {
namespace {

TEST(CameraOrthographic, ScreenPointsMapToAFixedSizeViewAtAnyDepth) {
  World world;
  Camera::SetScreenSize(1080, 1920);
  SceneObject* o = world.CreateObject("Cam");
  o->transform()->localPosition = {1, 2, -10};
  auto* cam = o->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 4;
  // Half the view's width: 4 * 1080 / 1920 = 2.25, so x runs from -1.25 to 3.25 and y from -2 to
  // 6.
  const float w = 4 * 1080.0f / 1920.0f;
  for (float depth : {0.3f, 7.0f}) {
    const Vec3 bl = cam->ScreenToWorldPoint({0, 0, depth});
    const Vec3 tr = cam->ViewportToWorldPoint({1, 1, depth});
    EXPECT_NEAR(bl.x, 1 - w, 1e-4f);
    EXPECT_NEAR(bl.y, 2 - 4, 1e-4f);
    EXPECT_NEAR(tr.x, 1 + w, 1e-4f);
    EXPECT_NEAR(tr.y, 2 + 4, 1e-4f);
    EXPECT_NEAR(bl.z, -10 + depth, 1e-4f);
    const Vec3 back = cam->WorldToScreenPoint(tr);
    EXPECT_NEAR(back.x, 1080, 1e-2f);
    EXPECT_NEAR(back.y, 1920, 1e-2f);
    EXPECT_NEAR(back.z, depth, 1e-4f);
  }
  // The pointer is static and would outlast the local world.
  Camera::main = nullptr;
}

}  // namespace
}  // namespace denim
