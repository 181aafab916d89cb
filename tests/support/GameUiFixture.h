// The game scene with its UI overlay live: presses go through the screen, hit-testing and the
// buttons' bindings as a player's finger does (and as the script's `press` does). With
// `drawn` true it also renders every frame on the shared offscreen GL context, so tests can
// read the frame back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/EngineSession.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/render/Renderer.h"
#include "support/GameFixture.h"
#include "support/GlContext.h"

namespace denim::test {

class GameUiFixture : public GameFixture {
 protected:
  // Portrait and small: the whole frame fits the shared GL surface.
  static constexpr int kWidth = 144;
  static constexpr int kHeight = 256;

  void SetUp() override { Open(false); }
  void TearDown() override {
    session.reset();
    renderer.reset();
    GameFixture::TearDown();
  }

  void Open(bool drawn) {
    GameFixture::SetUp();
    if (drawn) {
      std::string error;
      ASSERT_TRUE(testing::SharedGlContext(error)) << error;
      renderer = std::make_unique<Renderer>(CreateGlesBackend());
      ASSERT_TRUE(renderer->HasGpu());
    }
    // After the context: opening its window sets the screen to the whole surface.
    Camera::SetScreenSize(kWidth, kHeight);
    session = std::make_unique<EngineSession>();
    session->Attach(world, renderer.get());
  }

  // Finger down on the centre of a shown control, up the next frame; then one more frame.
  // A control ignores presses for a moment after it appears: a player's finger waits for it.
  void Press(const std::string& name) {
    WaitPressable(name);
    std::optional<Vec2> at = session->LocateControl(name);
    ASSERT_TRUE(at) << "no shown control " << name;
    Input::FingerDown(0, *at);
    Input::FingerUp(0, *at);
    Frames(2);
  }

  void WaitPressable(const std::string& name) {
    for (int i = 0; i < 120; ++i) {
      const std::optional<double> wait = session->SecondsUntilPressable(name);
      if (!wait || *wait <= 0) return;
      Frames(1);
    }
  }

  std::vector<std::string> Pressed() {
    std::vector<std::string> out;
    for (const Json& e : Trace::Events("control")) out.push_back(e["name"].get<std::string>());
    return out;
  }

  // The game's screen (the bottom-left kWidth x kHeight of the GL surface) as last
  // rendered, RGB, bottom row first.
  std::vector<uint8_t> Screen() {
    std::shared_ptr<Texture> t = renderer->ReadPixels(PixelRect{0, 0, kWidth, kHeight});
    std::vector<uint8_t> rgb;
    for (int y = 0; y < t->height(); ++y)
      rgb.insert(rgb.end(), t->Row(y), t->Row(y) + t->RowBytes());
    return rgb;
  }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<EngineSession> session;
};

}  // namespace denim::test
