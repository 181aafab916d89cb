/*
 * Checks a level from the start press to the share panel: the rating arithmetic on a bare
 * LevelManager, then the whole flow in a loaded game. Flow tests press buttons through the
 * manager's methods, step simulated time past the tweens, and read the outcome from scene objects
 * and from the trace of stages, sounds, vibrations and errors. The last tests reload the scene
 * with chosen seeds or with emptied content arrays. Order matters there: the seed goes in before
 * the load, while content is spoiled between the load and the first frame.
 */
#include "game/LevelManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/CharcterHolder.h"
#include "game/JeansColor_Manager.h"
#include "game/StageHolder.h"
#include "game/StartAreaHolder.h"
#include "platform/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameFixture;

// The table pins a base of 50, plus 25 when the picked colour is the wished one, plus 8 for each
// placed sticker that matches the wish. So {1, 1, 2, {2, 2}} gives 50 + 25 + 16 = 91, and {1, 2,
// 4, {0, 1, 4}} gives 50 + 8 = 58.
TEST(LevelManagerRating, RatingCountsTheWishedColourAndEveryWishedSticker) {
  struct Case {
    int wishColor, picked, wishSticker;
    std::vector<int> stickers;
    int rating;
  };
  const Case cases[] = {
      {0, 0, 2, {}, 75},  // no pick counts as colour 0
      {3, 0, 2, {}, 50},
      {1, 1, 2, {2, 2}, 91},         // the same sticker twice counts twice
      {1, 1, 4, {4, 4, 4, 4}, 107},  // no upper bound
      {1, 2, 4, {0, 1, 4}, 58},
  };
  World world;
  // One level object serves all cases, because each case overwrites all four inputs of the rating
  // and no frame is stepped in between.
  auto* level = world.CreateObject("level")->AddComponent<LevelManager>();
  for (const Case& c : cases) {
    level->rightJeansColor = c.wishColor;
    level->selectedJeansColor = c.picked;
    level->rightDenimId = c.wishSticker;
    level->selectDinimIDS = c.stickers;
    EXPECT_EQ(level->CalculateRating(), c.rating);
  }
}

// The rating is read as a percentage and may exceed 100: 75% of 2999 is 2249.25 and gives 2249,
// while 107% of it is 3208.93 and gives 3208, more than the draw itself.
TEST(LevelManagerRating, LikesAreTheRatingFractionOfTheDrawTruncated) {
  EXPECT_EQ(LevelManager::LikesFor(75, 2999), 2249);
  EXPECT_EQ(LevelManager::LikesFor(50, 500), 250);
  EXPECT_EQ(LevelManager::LikesFor(50, 2999), 1499);
  EXPECT_EQ(LevelManager::LikesFor(107, 2999), 3208);
  // 0.58f * 1234 is 715.72 in float; truncation toward zero.
  EXPECT_EQ(LevelManager::LikesFor(58, 1234), 715);
}

class LevelFlow : public GameFixture {
 protected:
  LevelManager& Level() { return *LevelManager::instance; }
  void Start() {
    LoadGame();
    UIManager::instance->OnStartGamePressed();
    // The wait outlasts the 0.25 s start delay, so tests begin with the colour stage open.
    Seconds(0.3);
  }
  // Counts since the trace began, the start's own pop included. Tests that care about one press
  // compare with a count taken before it.
  int Pops() {
    int n = 0;
    for (const Json& e : Trace::Events("sound")) n += e["name"] == "pop";
    return n;
  }
  std::vector<int> Stages() {
    std::vector<int> out;
    for (const Json& e : Trace::Events("stage")) out.push_back(e["value"].get<int>());
    return out;
  }
};

TEST_F(LevelFlow, StartMovesTheCameraHidesTheStartAreaAndOpensTheColourStage) {
  Start();
  EXPECT_EQ(Level().currentStage, GameStages::colorJeans);
  EXPECT_FALSE(Find("StartArea")->activeSelf());
  EXPECT_TRUE(Find("SelectingColorUI")->activeInHierarchy());
  EXPECT_TRUE(Find("NextButton")->activeInHierarchy());
  const Vec3 cam = Level().mainCamera->transform()->Position();
  const Vec3 want = Level().inGameCamPos->Position();
  EXPECT_NEAR(glm::length(cam - want), 0, 1e-4);
  // The start: white burst, 0.25 s, then "pop" and 35 ms.
  EXPECT_EQ(Vibrations(), (std::vector<int>{100, 35}));
}

TEST_F(LevelFlow, NextPressesWalkTheStageTableAndNextDuringAddEffectsRepeatsOnlyTheCheer) {
  Start();
  for (int i = 0; i < 3; ++i) Level().OnNextButtonPressed();
  EXPECT_EQ(Level().currentStage, GameStages::addEffects);
  // The start logs stage 0 and the three presses log 1 to 3. The list is read before the fourth
  // press, which must leave the stage unchanged.
  EXPECT_EQ(Stages(), (std::vector<int>{0, 1, 2, 3}));
  const int likes = Level().screenShareEndPanel->likesTogo;
  // Taken after the third press, so the catwalk's sequence is already in the count and a second
  // one would show as a difference.
  const size_t sequences = world.SequenceCount();
  Level().OnNextButtonPressed();
  EXPECT_EQ(Level().currentStage, GameStages::addEffects);
  EXPECT_EQ(Level().screenShareEndPanel->likesTogo, likes);  // no second rating
  EXPECT_EQ(world.SequenceCount(), sequences);               // no second catwalk
  // 100 for progress 0, 35 at the start, then 50 + 100 for each next press.
  EXPECT_EQ(Vibrations(), (std::vector<int>{100, 35, 50, 100, 50, 100, 50, 100, 50, 100}));
  EXPECT_EQ(Pops(), 5);  // the start's and one a press
}

TEST_F(LevelFlow, ThreeNextPressesRateTheWishAgainstColourZero) {
  Start();
  // The wish is drawn at random and no colour is picked here, so the rating depends on whether
  // colour 0 happens to be the wish.
  const bool wishIsZero = Level().rightJeansColor == 0;
  for (int i = 0; i < 3; ++i) Level().OnNextButtonPressed();
  const int coins = Level().screenShareEndPanel->MoneyCollected;
  EXPECT_EQ(coins, wishIsZero ? 75 : 50);
  const int likes = Level().screenShareEndPanel->likesTogo;
  // The bounds are the rating applied to draws from 500 to 2999: 75% gives 375 to 2249, and 50%
  // gives 250 to 1499.
  EXPECT_GE(likes, wishIsZero ? 375 : 250);
  EXPECT_LE(likes, wishIsZero ? 2249 : 1499);
}

TEST_F(LevelFlow, JeansColourPicksRecolourAndTheLastOneCounts) {
  Start();
  Level().OnSelectShapeButtonPressed(2);
  Level().OnSelectShapeButtonPressed(4);
  EXPECT_EQ(Level().selectedJeansColor, 4);
  auto* jeans = Level().jeansColor->jeansRenderer.Get();
  EXPECT_EQ(jeans->material, Level().GetJeansMat(4));
  // Picking the colour already worn still vibrates.
  const size_t before = Vibrations().size();
  Level().OnSelectShapeButtonPressed(4);
  EXPECT_EQ(Vibrations().size(), before + 1);
}

TEST_F(LevelFlow, BadChooserIdIsLoggedAndChangesNothing) {
  Start();
  // A valid pick comes first, so that the check for 1 below shows the bad press neither replaced
  // nor reset it.
  Level().OnSelectShapeButtonPressed(1);
  // A press runs guarded, as the UI runs its bindings: the error is logged, the level goes on.
  world.Guard(&Level(), "press", [this] { Level().OnSelectShapeButtonPressed(99); });
  EXPECT_EQ(Level().selectedJeansColor, 1);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("LevelManager"), std::string::npos);
  EXPECT_NE(Errors()[0].find("jeans colour id 99"), std::string::npos);
  Level().OnNextButtonPressed();
  EXPECT_EQ(Level().currentStage, GameStages::chooseSticker);
}

TEST_F(LevelFlow, DoneOutsideTheStickerStageOnlyVibratesAndPops) {
  Start();
  const int pops = Pops();
  Level().OnDoneButtonPressed();
  EXPECT_EQ(Vibrations().back(), 50);
  EXPECT_EQ(Pops(), pops + 1);
  EXPECT_EQ(Level().currentStage, GameStages::colorJeans);
}

TEST_F(LevelFlow, CatwalkShowsTheStageMovesCameraAndModelAndHandsOverAfter3_05s) {
  Start();
  for (int i = 0; i < 3; ++i) Level().OnNextButtonPressed();
  StageHolder* stage = Level().stageHolder.Get();
  Seconds(0.2);
  EXPECT_FALSE(stage->gameObject()->activeSelf());
  Seconds(0.15);
  EXPECT_TRUE(stage->gameObject()->activeSelf());
  Seconds(0.3);
  const Vec3 model = Level().charcterHolder->transform()->Position();
  EXPECT_NEAR(glm::length(model - stage->modelStartPos->Position()), 0, 0.6);
  EXPECT_FALSE(UIManager::instance->screenShareEndPanel->activeSelf());
  Seconds(2.5);
  EXPECT_TRUE(UIManager::instance->screenShareEndPanel->activeSelf());
}

// The flip starts at 0.1 s and runs until 0.6 s, so the catwalk's zeroing at 0.3 s lands in the
// middle of it. The tween keeps writing the rotation afterwards and its end value wins.
TEST_F(LevelFlow, FlipJustBeforeTheCatwalkZeroingLeavesTheModelTurned) {
  Start();
  // Facing the catwalk's way, so the turned end of the flip differs from the zeroing.
  Level().charcterHolder->transform()->SetRotation(Quat(1, 0, 0, 0));
  for (int i = 0; i < 3; ++i) Level().OnNextButtonPressed();
  Seconds(0.1);
  Level().OnFlipButtonPressed();  // its 0.5 s tween outlives step 2 at 0.3 s
  Seconds(0.25);
  const Quat mid = Level().charcterHolder->transform()->Rotation();
  // A quaternion and its negative are the same rotation, hence the absolute value. A dot below
  // 0.999 means the model is more than about 5 degrees away from the zeroed rotation.
  EXPECT_LT(std::abs(glm::dot(mid, Quat(1, 0, 0, 0))), 0.999f);
  Seconds(0.5);
  const Vec3 e = Level().GetCharcterModelRotation();
  EXPECT_NEAR(e.y, 180, 0.5);
}

TEST_F(LevelFlow, FlipTurnsHalfWayRoundAndASecondFlipGoesOnFromWhereItIs) {
  Start();
  // The design position faces her towards its camera, turned 180 from the catwalk's way.
  const float start = Level().GetCharcterModelRotation().y;
  EXPECT_NEAR(start, 180, 0.5);
  auto turnedBy = [&](float degrees) {
    const float y = Level().GetCharcterModelRotation().y;
    // The remainder folds the difference into -180 to 180, so an angle read as 359.8 instead of 0
    // counts as 0.2 off, not as almost a full turn.
    return std::abs(std::remainder(y - start - degrees, 360.0f));
  };
  Level().OnFlipButtonPressed();
  Seconds(0.6);
  EXPECT_LT(turnedBy(180), 0.5f);
  Level().OnFlipButtonPressed();
  Seconds(0.6);
  EXPECT_LT(turnedBy(0), 0.5f);
}

// The sequence is spread over frames: the collider child exists after two, and the decal joins
// drawDecals after one more. Code that reads the list right after the call finds it still empty.
TEST_F(LevelFlow, AddToDecalListMakesAColliderChildThenAPaintCanvas) {
  Start();
  SceneObject* decal = world.CreateObject("Decal");
  auto* skinned = decal->AddComponent<SkinnedMeshRenderer>();
  // The decal gets its own copy of the quad, so work on its mesh doesn't touch the one Quad
  // returned.
  skinned->sharedMesh = std::make_shared<Mesh>(*Mesh::Quad());
  Level().AddToDecalList(decal);
  Frames(2);
  EXPECT_EQ(decal->transform()->ChildCount(), 1);
  EXPECT_TRUE(Level().drawDecals.empty());
  Frames(1);
  ASSERT_EQ(Level().drawDecals.size(), 1u);
  EXPECT_EQ(decal->transform()->GetChild(0)->gameObject()->name, "MeshCollder");

  // An object without a skinned mesh renderer stops the sequence with one error line.
  SceneObject* plain = world.CreateObject("Plain");
  Level().AddToDecalList(plain);
  // One frame more than the good decal needed, so a child that was going to appear would be there
  // by now.
  Frames(4);
  EXPECT_EQ(plain->transform()->ChildCount(), 0);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("Plain has no skinned mesh renderer"), std::string::npos);
}

class SeededLevel : public GameFixture {};

TEST_F(SeededLevel, TheWishAndTheModelVariantFollowTheSeed) {
  // Seeding must come before the load, because the wish and the variant are drawn while the scene
  // loads and starts. The manager is fetched anew inside, since each load replaces it.
  auto draw = [this](uint64_t s) {
    Random::InitState(s);
    world.LoadSceneNow(0);
    Frames(1);
    LevelManager& l = *LevelManager::instance;
    auto* body = l.charcterHolder->bodyRendrer.Get();
    return std::tuple(l.rightJeansColor, l.rightDenimId, body->material.get());
  };
  const auto a = draw(11);
  const auto again = draw(11);
  EXPECT_EQ(a, again);
  bool differs = false;
  // Two seeds may draw the same triple by chance, so up to eight others are tried and one
  // difference is enough.
  for (uint64_t s = 12; s < 20 && !differs; ++s) differs = draw(s) != a;
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace denim

namespace denim {
namespace {

class BadContent : public test::GameFixture {};

TEST_F(BadContent, EmptyArraysWhereOneEntryIsDrawnAreLoggedAndTheLevelGoesOn) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* error;
  };
  const Case cases[] = {
      {"no model variants",
       [] {
         // The skins are held by shared pointer, so the array is cleared in a copy. Clearing it in
         // place could carry the damage into the next case's load.
         auto skins = std::make_shared<AvatarSkins>(*LevelManager::instance->avatarSkins);
         skins->avatarDatas.clear();
         LevelManager::instance->avatarSkins = skins;
       },
       "LevelManager on LevelManager (Start): avatarSkins.avatarDatas is empty"},
      {"no jeans colours",
       [] {
         auto skins = std::make_shared<AvatarSkins>(*LevelManager::instance->avatarSkins);
         skins->jeansColors.clear();
         LevelManager::instance->avatarSkins = skins;
       },
       "LevelManager on LevelManager (Start): avatarSkins.jeansColors is empty"},
      {"no sticker pictures", [] { LevelManager::instance->startAreaHolder->denimSprites.clear(); },
       "StartAreaHolder on StartArea (Start): denimSprites is empty"},
  };
  for (const Case& c : cases) {
    // Capture starts afresh for each case, because the counts below expect exactly one error and
    // one stage event.
    Trace::CaptureToMemory();
    world.LoadSceneNow(0);
    // The spoiling must happen before the first frame, as the errors come from Start, which reads
    // the arrays then.
    c.spoil();
    Frames(2);
    ASSERT_EQ(Errors().size(), 1u) << c.what;
    EXPECT_EQ(Errors()[0], c.error);
    // The level goes on: the start still opens the colour stage.
    UIManager::instance->OnStartGamePressed();
    Seconds(0.3);
    EXPECT_EQ(Count("stage"), 1u) << c.what;
  }
}

}  // namespace
}  // namespace denim
