// A shared offscreen GL ES context for tests that read back rendered frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Camera.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/Renderer.h"
#include "support/GlContext.h"

namespace denim::testing {

class GlTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 200;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(SharedGlContext(error)) << error;
    Camera::SetScreenSize(kWidth, kHeight);
    auto backend = CreateGlesBackend();
    ASSERT_TRUE(backend);
    renderer = std::make_unique<Renderer>(std::move(backend));
    world = std::make_unique<World>();
    renderer->Attach(*world);
  }
  void TearDown() override {
    world.reset();
    renderer.reset();
  }

  // The pixel at (x, y), bottom-left origin, of the frame just rendered.
  Color PixelAt(int x, int y) {
    auto t = renderer->ReadPixels(PixelRect{x, y, 1, 1});
    return t->GetPixel(0, 0);
  }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;
};

// Within `tol` in every channel (0..1 scale).
inline ::testing::AssertionResult Near(Color a, Color b, float tol = 3.0f / 255) {
  const bool ok =
      std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.r * 255 << ", " << a.g * 255 << ", " << a.b * 255 << ") vs (" << b.r * 255
         << ", " << b.g * 255 << ", " << b.b * 255 << ")";
}

}  // namespace denim::testing
