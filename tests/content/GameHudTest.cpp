// The authored overlay played through the screen: which control a tap reaches, what a press
// sounds like, and which roots the panels hang on.
#include "content/GameHud.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/CharcterHolder.h"
#include "game/LevelManager.h"
#include "platform/Camera.h"
#include "platform/Math.h"
#include "platform/ui/Text.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameUiFixture.h"
#include "ui/RefrenceImage.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

namespace denim {
namespace {

using test::GameUiFixture;

class Overlay : public GameUiFixture {
 protected:
  bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  size_t Sounds(const std::string& name) {
    size_t n = 0;
    for (const Json& e : Trace::Events("sound")) n += e["name"] == name;
    return n;
  }
};

// Counts the frames it has run on, up to `frames`, then a wait on the game clock.
Sequence Ticker(int frames, int& ran, bool& done) {
  for (; ran < frames; ++ran) co_await NextFrame{};
  co_await Seconds{0.25f};
  done = true;
}

TEST_F(Overlay, EndPanelsKeepTheirSequencesWhileTheHudIsHidden) {
  LoadGame();
  UIManager& m = *UIManager::instance;
  SceneObject* hud = m.gameObject();
  for (SceneObject* panel : {m.screenShareEndPanel.Get(), m.winPanel->gameObject()}) {
    SCOPED_TRACE(panel->name);
    panel->SetActive(true);
    Frames(1);
    Component* owner = panel->GetComponent<ScreenShareEndPanel>();
    if (!owner) owner = panel->GetComponent<WinPanel>();
    ASSERT_NE(owner, nullptr);
    int ran = 0;
    bool done = false;
    owner->StartSequence(Ticker(6, ran, done));
    // As the share panel's photo does: the HUD's object off for two frames, then on again.
    hud->SetActive(false);
    Frames(2);
    EXPECT_TRUE(panel->activeInHierarchy());
    hud->SetActive(true);
    Seconds(0.5);
    EXPECT_EQ(ran, 6);
    EXPECT_TRUE(done);
    panel->SetActive(false);
  }
}

TEST_F(Overlay, FlipShowsOnlyInTheDesignStagesAndTurnsTheModelOnScreen) {
  LoadGame();
  EXPECT_FALSE(session->LocateControl("FlipButton")) << "no flip in the start area";
  Press("StartButton");
  Seconds(0.6);
  const std::optional<Vec2> flipAt = session->LocateControl("FlipButton");
  ASSERT_TRUE(flipAt) << "the design stages have the flip button";

  // A fresh level: a tap where the flip button stands in the design stages starts the level
  // and leaves the model as she stands.
  LoadGame();
  Transform* model = LevelManager::instance->charcterHolder->transform();
  const Quat before = model->Rotation();
  const size_t pressed = Pressed().size();
  Input::FingerDown(0, *flipAt);
  Input::FingerUp(0, *flipAt);
  Frames(2);
  ASSERT_EQ(Pressed().size(), pressed + 1);
  EXPECT_EQ(Pressed().back(), "StartButton");
  Seconds(0.6);
  EXPECT_NEAR(glm::dot(before * Vec3(0, 0, 1), model->Rotation() * Vec3(0, 0, 1)), 1.0f, 1e-3f);

  // In the design stage the press turns her, on screen, with a pop in the same frame, and
  // the word under the button says which side faces the player.
  EXPECT_EQ(Find("FlipSide")->GetComponent<Text>()->text, "Front");
  Press("FlipButton");
  Seconds(0.6);
  const Json flip = Trace::Events("control").back();
  ASSERT_EQ(flip["name"], "FlipButton");
  bool popped = false;
  for (const Json& e : Trace::Events("sound"))
    popped = popped || (e["name"] == "pop" && e["f"] == flip["f"]);
  EXPECT_TRUE(popped);
  EXPECT_NEAR(glm::dot(before * Vec3(0, 0, 1), model->Rotation() * Vec3(0, 0, 1)), -1.0f, 1e-3f);
  EXPECT_EQ(Find("FlipSide")->GetComponent<Text>()->text, "Back");
  const Vec3 seen = Camera::main->WorldToScreenPoint(model->Position());
  EXPECT_GT(seen.z, 0);
  EXPECT_TRUE(seen.x > 0 && seen.x < kWidth && seen.y > 0 && seen.y < kHeight)
      << seen.x << "," << seen.y;

  // Leaving the last design stage for the catwalk puts the button away.
  LevelManager::instance->currentStage = GameStages::paintImge;
  UIManager::instance->ActivateNextButton();
  Frames(1);
  Press("NextButton");
  EXPECT_FALSE(session->LocateControl("FlipButton"));
}

TEST_F(Overlay, ReferenceImageTapsAreSilent) {
  LoadGame();
  Press("StartButton");
  Seconds(0.3);
  RefrenceImage& ref = *UIManager::instance->refrenceImage;
  ASSERT_TRUE(ref.isAnimating);  // the start enlargement of the wish
  Press("ReferenceImage");       // ignored by the image
  Seconds(2.2);
  Press("ReferenceImage");  // enlarges it
  Seconds(0.3);
  EXPECT_TRUE(ref.isBig);
  const std::vector<std::string> pressed = Pressed();
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "ReferenceImage"), 2);
  EXPECT_EQ(Sounds("button"), 0u);
}

}  // namespace
}  // namespace denim
