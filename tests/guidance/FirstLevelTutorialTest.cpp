// The first level's tutorial in the game scene: which hint shows when, what ends it, and that
// a gesture once done is remembered across launches and never hinted again.
#include "guidance/FirstLevelTutorial.h"

#include <gtest/gtest.h>

#include "game/LevelManager.h"
#include "game/SelectingShape_Manager.h"
#include "guidance/SwipeHintImage.h"
#include "platform/RectTransform.h"
#include "platform/ui/Image.h"
#include "support/GameUiFixture.h"
#include "support/WorldFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using Hint = FirstLevelTutorial::Hint;

class Tutorial : public test::GameUiFixture {
 protected:
  FirstLevelTutorial* Guide() { return world.FindComponent<FirstLevelTutorial>(true); }
  bool HandShown() { return Find("HintHandImage")->activeInHierarchy(); }
  // A finger on the jeans, clear of every control, moved a little, then lifted.
  void DragOnScene() {
    const Vec2 at{kWidth * 0.42f, kHeight * 0.55f};
    Input::FingerDown(0, at);
    Frames(1);
    Input::FingerMove(0, at + Vec2(4, -6));
    Frames(1);
    Input::FingerMove(0, at + Vec2(8, -12));
    Frames(1);
    Input::FingerUp(0, at + Vec2(8, -12));
    Frames(1);
  }
  void ToStickers() {
    Press("StartButton");
    Seconds(0.6);
    Press("NextButton");
    Seconds(0.2);
  }
  void PlaceAPreview() {
    // The sticker press opens a preview; the flag is what the stage sets for it.
    Press("Sticker0");
    LevelManager::instance->selectingShape->hasDecal = true;
    UIManager::instance->DeActivateNextButton();
    Frames(2);
  }
};

TEST_F(Tutorial, EachGestureIsHintedWhereItIsNeededUntilItIsDoneThenRemembered) {
  LoadGame();
  FirstLevelTutorial* guide = Guide();
  ASSERT_NE(guide, nullptr);
  EXPECT_TRUE(guide->on());
  EXPECT_EQ(guide->showing(), Hint::None);
  EXPECT_FALSE(HandShown());

  // The next button shows with the colour stage: the hand flashes on its centre.
  Press("StartButton");
  Seconds(0.6);
  ASSERT_EQ(guide->showing(), Hint::Next);
  EXPECT_TRUE(HandShown());
  const auto corners = Find("NextButton")->GetComponent<RectTransform>()->GetWorldCorners();
  const Vec3 centre = (corners[0] + corners[2]) * 0.5f;
  const Vec3 at = Find("HintHand")->transform()->Position();
  EXPECT_NEAR(at.x, centre.x, 1.0f);
  EXPECT_NEAR(at.y, centre.y, 1.0f);

  Press("NextButton");
  EXPECT_EQ(Prefs::GetInt(FirstLevelTutorial::kNextKey), 1);
  EXPECT_FALSE(Prefs::IsDirty());  // saved at once
  EXPECT_EQ(guide->showing(), Hint::None);
  EXPECT_FALSE(HandShown());

  // A preview waiting to be dragged: the hand drags over it, until the player drags.
  PlaceAPreview();
  EXPECT_EQ(guide->showing(), Hint::Sticker);
  EXPECT_TRUE(HandShown());
  Seconds(1);
  EXPECT_EQ(guide->showing(), Hint::Sticker);
  DragOnScene();
  EXPECT_EQ(Prefs::GetInt(FirstLevelTutorial::kStickerKey), 1);
  EXPECT_EQ(guide->showing(), Hint::None);

  // The done press brings the next button back: its hint is done, so no flash.
  LevelManager::instance->selectingShape->hasDecal = false;
  UIManager::instance->ActivateNextButton();
  Frames(2);
  EXPECT_EQ(guide->showing(), Hint::None);

  // Painting: once the camera has settled the hand swings over the jeans, until a stroke.
  Press("NextButton");
  ASSERT_EQ(LevelManager::instance->currentStage, GameStages::paintImge);
  EXPECT_EQ(guide->showing(), Hint::None);
  Seconds(1);
  ASSERT_EQ(guide->showing(), Hint::Paint);
  const Vec3 swing = Find("HintHand")->transform()->Position();
  EXPECT_GT(swing.x, 0);
  EXPECT_LT(swing.x, kWidth);
  EXPECT_GT(swing.y, kHeight * 0.2f);
  EXPECT_LT(swing.y, kHeight * 0.8f);
  DragOnScene();
  EXPECT_EQ(Prefs::GetInt(FirstLevelTutorial::kPaintKey), 1);
  EXPECT_EQ(guide->showing(), Hint::None);
  // The swing fades out where it is and ends with the hand clear.
  Seconds(1);
  EXPECT_EQ(Find("HintHandImage")->GetComponent<Image>()->color.a, 0);
  EXPECT_TRUE(Errors().empty());

  // The next launch of level 1 hints nothing that was done.
  Prefs::Open(dir / "data/prefs.txt");
  LoadGame();
  guide = Guide();
  EXPECT_TRUE(guide->on());
  ToStickers();
  PlaceAPreview();
  EXPECT_EQ(guide->showing(), Hint::None);
  EXPECT_FALSE(HandShown());
}

TEST_F(Tutorial, ATapOnThePreviewIsNoDrag) {
  LoadGame();
  ToStickers();
  PlaceAPreview();
  const Vec2 at{kWidth * 0.42f, kHeight * 0.55f};
  Input::FingerDown(0, at);
  Frames(1);
  Input::FingerUp(0, at);
  Frames(2);
  EXPECT_EQ(Guide()->showing(), Hint::Sticker);
  EXPECT_EQ(Prefs::GetInt(FirstLevelTutorial::kStickerKey), 0);
}

struct Quiet {
  const char* why;
  int level;
  bool allDone;
};

class TutorialQuiet : public Tutorial, public ::testing::WithParamInterface<Quiet> {};

TEST_P(TutorialQuiet, NoHintShowsAllLevelLong) {
  Prefs::SetInt("levelSaveId", GetParam().level);
  if (GetParam().allDone) {
    for (const char* key : {FirstLevelTutorial::kNextKey, FirstLevelTutorial::kStickerKey,
                            FirstLevelTutorial::kPaintKey}) {
      Prefs::SetInt(key, 7);  // any value but 0 counts as done
    }
  }
  Prefs::Save();
  LoadGame();
  ToStickers();
  PlaceAPreview();
  EXPECT_FALSE(HandShown());
  LevelManager::instance->selectingShape->hasDecal = false;
  UIManager::instance->ActivateNextButton();
  Press("NextButton");
  Seconds(1.5);
  EXPECT_EQ(Guide()->showing(), Hint::None);
  EXPECT_FALSE(HandShown());
  EXPECT_TRUE(Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialQuiet,
                         ::testing::Values(Quiet{"level2", 2, false}, Quiet{"level9", 9, false},
                                           Quiet{"everyGestureDone", 1, true}),
                         [](const auto& info) { return std::string(info.param.why); });

class UnwiredTutorial : public test::WorldFixture {};

TEST_F(UnwiredTutorial, MissingReferencesAreOneErrorLineAndNoHintsAllLevel) {
  auto* tutorial = world.CreateObject("Tutorial")->AddComponent<FirstLevelTutorial>();
  Frames(30, 0.1);
  EXPECT_FALSE(tutorial->on());
  EXPECT_EQ(tutorial->showing(), Hint::None);
  EXPECT_EQ(Lines("error").size(), 1u);
}

}  // namespace
}  // namespace denim
