// The authored overlay played through the screen: which control a tap reaches, what a press
// sounds like, and which roots the panels hang on.
#include "content/GameHud.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/CharcterHolder.h"
#include "game/LevelManager.h"
#include "platform/Math.h"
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

TEST_F(Overlay, FlipButtonInTheStartAreaTurnsTheModelAndLeavesTheLevelUnstarted) {
  LoadGame();
  Transform* model = LevelManager::instance->charcterHolder->transform();
  const Quat before = model->Rotation();
  Press("FlipButton");
  Seconds(0.6);
  EXPECT_TRUE(Contains(Pressed(), "FlipButton"));
  EXPECT_FALSE(Contains(Pressed(), "StartButton"));
  EXPECT_EQ(Count("stage"), 0u);
  EXPECT_TRUE(Find("StartArea")->activeSelf());
  EXPECT_TRUE(Find("StartButton")->activeSelf());
  // Half a turn about her vertical axis: her forward points the other way.
  const Vec3 was = before * Vec3(0, 0, 1), now = model->Rotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(was, now), -1.0f, 1e-3f);

  // A tap on the start area away from the controls still starts the level.
  Press("StartButton");
  Seconds(0.3);
  EXPECT_EQ(Count("stage"), 1u);
  EXPECT_FALSE(Find("StartArea")->activeSelf());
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
