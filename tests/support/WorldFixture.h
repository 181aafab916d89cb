// A bare World for component tests: the trace captured in memory, a seeded random source, no
// camera registered, and a frame of a chosen length. Operations are called directly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/RectTransform.h"
#include "platform/Trace.h"
#include "platform/World.h"

namespace denim::test {

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::CaptureToMemory();
    Log::SetQuiet(true);
    Random::InitState(5);
    Camera::main = nullptr;
  }
  void TearDown() override {
    Camera::main = nullptr;
    Log::SetQuiet(false);
    Trace::Close();
  }

  void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  // A UI element: a scene object with a RectTransform.
  RectTransform* Element(const std::string& name, Transform* parent = nullptr) {
    return world.CreateObject(name, parent)->AddComponent<RectTransform>();
  }
  // A camera at `at` looking along +z, registered as the main camera.
  Camera* MainCamera(Vec3 at = {0, 0, 0}) {
    SceneObject* o = world.CreateObject("Main Camera");
    o->transform()->localPosition = at;
    auto* cam = o->AddComponent<Camera>();
    Camera::main = cam;
    return cam;
  }
  std::vector<std::string> Lines(const std::string& ev) {
    std::vector<std::string> out;
    for (const Json& e : Trace::Events(ev)) out.push_back(e["text"].get<std::string>());
    return out;
  }
  // Calls `fn` the way the frame loop calls an authored binding: an error is one log line.
  template <class F>
  void AsBinding(Component* c, F&& fn) {
    world.Guard(c, "binding", std::forward<F>(fn));
  }

  World world;
};

inline void ExpectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace denim::test
