// The game scene as dressed: the second hand at the start area, the HUD's effects, the
// catwalk's decorations in front of its camera and the shake with each flash, the wish card's
// blink, the win panel's rays, glow, twinkle and confetti, the photo mat's flash, the audience
// and its pickers, the runway's lights and the follow spot.
#include "content/SceneDressing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/CameraShake.h"
#include "components/CameraFollow.h"
#include "content/GameArt.h"
#include "content/Model3D.h"
#include "content/Pictures.h"
#include "game/CharcterHolder.h"
#include "game/LevelManager.h"
#include "game/StageHolder.h"
#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

// Plays the loaded game scene frame by frame and watches what its decorations do. Tests load the
// scene, reach a state by pressing controls or calling the managers directly, then sample
// transforms, colours and sprites over many frames and judge the extremes, since most effects are
// visible only in motion. LoadGame has to come before any lookup, and ToCatwalk follows it for
// tests about the stage. Two fixtures build on this one: one runs the wish card test once per
// saved level, the other reads the audience's looks.
class DressedGame : public test::GameUiFixture {
 protected:
  // Projects through whichever camera is main at the time, so results taken before and after the
  // catwalk's camera takes over are not comparable.
  Vec3 ScreenOf(const std::string& name) {
    return Camera::main->WorldToScreenPoint(Find(name)->transform()->Position());
  }
  // The catwalk stage's own children of that name.
  std::vector<SceneObject*> OnStage(const std::string& name) {
    // Looks at direct children only and keeps every match, since several decorations share one
    // name.
    std::vector<SceneObject*> out;
    Transform* stage = Find("CatwalkStage")->transform();
    for (int i = 0; i < stage->ChildCount(); ++i) {
      SceneObject* o = stage->GetChild(i)->gameObject();
      if (o->name == name) out.push_back(o);
    }
    return out;
  }
  // Needs a loaded scene still at its start. The waits add up to 0.6 + 3 × 0.2 + 0.6 = 1.8 s, and
  // her walk is still going on when this returns.
  void ToCatwalk() {
    Press("StartButton");
    Seconds(0.6);
    // Straight through the stages: the catwalk needs no sticker.
    for (int i = 0; i < 3; ++i) {
      // Calls the handler itself, not the button, so the button's own state plays no part.
      LevelManager::instance->OnNextButtonPressed();
      Seconds(0.2);
    }
    Seconds(0.6);  // she is on stage
  }
};

TEST_F(DressedGame, TheSecondHandSwingsAcrossTheModelAtTheStartAreaUntilTheTap) {
  LoadGame();
  SceneObject* hand = Find("SecondHintHand");
  ASSERT_TRUE(hand->activeInHierarchy());
  // Her feet and hips on the screen; the hand's fingertip sweeps across her, between them.
  const Vec3 model = ScreenOf("StartArea");
  const Vec3 hips = Camera::main->WorldToScreenPoint(Find("StartArea")->transform()->Position() +
                                                     Vec3(0, 0.8f, 0));
  // Starting beyond any real position makes the first sample set both limits.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    const Vec3 p = hand->transform()->Position();
    // The hand's position is compared directly with projected points, as its canvas positions are
    // in screen pixels.
    lo = std::min(lo, p.x);
    hi = std::max(hi, p.x);
    EXPECT_GT(p.y, model.y);
    EXPECT_LT(p.y, hips.y);
  }
  // The two checks together prove that the hand crosses her middle rather than swinging on one
  // side.
  EXPECT_LT(lo, model.x);
  EXPECT_GT(hi, model.x);
  Press("StartButton");
  EXPECT_FALSE(Find("SecondHandHolder")->activeInHierarchy());
}

TEST_F(DressedGame, TheHudsEffectsRunOnTheirControls) {
  LoadGame();
  // The coin icon spins in and lands upright, at about its full size.
  Transform* coin = Find("CoinIcon")->transform();
  // Has to be read right after loading, before the spin has had time to grow the icon.
  EXPECT_LT(coin->localScale.x, 0.2f);
  Seconds(1.4);
  EXPECT_NEAR(coin->localScale.x, 1, 0.05f);
  // Brings the angle into 0 to 360, and the minimum below takes the shorter way to upright: -5
  // becomes 355, which is 5 degrees off.
  const float tilt = std::fmod(coin->EulerAngles().z + 360.0f, 360.0f);
  EXPECT_LT(std::min(tilt, 360 - tilt), 10.0f) << tilt;

  // The next button pulses about its own centre while it shows.
  Press("StartButton");
  SceneObject* next = Find("NextButton");
  Seconds(0.4);  // shown with the colour stage, and laid out
  const auto before = next->GetComponent<RectTransform>()->GetWorldCorners();
  float biggest = 1;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    biggest = std::max(biggest, next->transform()->localScale.x);
  }
  EXPECT_GT(biggest, 1.05f);
  EXPECT_LT(biggest, 1.1f);
  const auto after = next->GetComponent<RectTransform>()->GetWorldCorners();
  // Corners 0 and 2 are diagonal opposites, so their midpoint is the centre whatever the scale. A
  // pulse about an off-centre pivot would shift it.
  const Vec3 c0 = (before[0] + before[2]) * 0.5f, c1 = (after[0] + after[2]) * 0.5f;
  EXPECT_NEAR(c0.x, c1.x, 0.5f);
  EXPECT_NEAR(c0.y, c1.y, 0.5f);

  // The share panel fades in; its photo button grows and shrinks.
  UIManager::instance->ShowEndScreenShare();
  // One frame in, the fade must still be in its first half.
  Frames(1);
  auto* group = Find("ShareEndPanel")->GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_LT(group->alpha, 0.5f);
  Transform* photo = Find("PhotoButton")->transform();
  float grown = 1;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    grown = std::max(grown, photo->localScale.x);
  }
  // Exact on purpose: the fade has to finish at 1, not merely come near it.
  EXPECT_EQ(group->alpha, 1);
  EXPECT_GT(grown, 1.05f);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DressedGame, TheCatwalksDecorationsMoveInFrontOfItsCameraClearOfHerPathAndTheHud) {
  LoadGame();
  ToCatwalk();
  const Camera& camera = *Camera::main;
  int seen = 0;
  for (const char* name : {"StageLight", "Balloon", "Sparkle"}) {
    for (SceneObject* o : OnStage(name)) {
      const Vec3 s = camera.WorldToScreenPoint(o->transform()->Position());
      // A point behind the camera can still project to x and y inside the screen, so depth is
      // checked as well.
      EXPECT_GT(s.z, camera.nearClipPlane) << name;
      EXPECT_GT(s.x, 0) << name;
      EXPECT_LT(s.x, kWidth) << name;
      EXPECT_GT(s.y, 0) << name;
      // Below the top bar, the tracker and the wish card.
      EXPECT_LT(s.y, kHeight * 0.8f) << name;
      // Beside her path down the middle of the runway (sparkles hang over the arch).
      if (std::string(name) != "Sparkle") {
        // Keeps a strip of 12% of the screen's width clear on either side of the centre line.
        EXPECT_GT(std::abs(s.x - kWidth / 2.0f), kWidth * 0.12f) << name;
      }
      ++seen;
    }
  }
  // The count also guards the loops above, which would pass without checking anything if the names
  // matched no object.
  EXPECT_EQ(seen, 9);
  // They move: the lights turn, the balloons drift, the sparkles face the camera.
  const Quat yoke = Find("StageLightYoke")->transform()->Rotation();
  const float balloon = Find("Balloon")->transform()->Position().y;
  Seconds(0.5);
  // The dot of two unit quaternions is the cosine of half the angle between them. A turn of 2
  // degrees gives 0.99985, which is 1.5e-4 from 1 and passes; about 1.6 degrees is the least that
  // does.
  EXPECT_GT(std::abs(glm::dot(yoke, Find("StageLightYoke")->transform()->Rotation()) - 1), 1e-4f);
  EXPECT_NE(Find("Balloon")->transform()->Position().y, balloon);
  Transform* sparkle = Find("Sparkle")->transform();
  const Vec3 toCamera = glm::normalize(camera.transform()->Position() - sparkle->Position());
  // A cosine of 0.99 allows roughly 8 degrees between the sparkle's forward and the direction to
  // the camera.
  EXPECT_GT(glm::dot(sparkle->Forward(), toCamera), 0.99f);
}

TEST_F(DressedGame, EachFlashShakesTheCameraAndPutsItBack) {
  LoadGame();
  ToCatwalk();
  Transform* cam = Camera::main->transform();
  const Vec3 rest = LevelManager::instance->stageHolder->cameraPos->Position();
  ASSERT_EQ(cam->Position(), rest);
  // The first shutter click comes 1 to 3.5 s after the stage shows.
  const size_t clicks = Count("sound");
  float moved = 0;
  // Stops at the first frame that is off its rest position; 240 frames are 4 s, longer than the
  // latest first click.
  for (int i = 0; i < 240 && moved == 0; ++i) {
    Frames(1);
    moved = glm::length(cam->Position() - rest);
  }
  ASSERT_GT(moved, 0) << "no shake in 4 s";
  EXPECT_GT(Count("sound"), clicks);
  EXPECT_LT(moved, 0.1f);  // a jolt, not a quake
  EXPECT_TRUE(CameraShake::instance->IsInvoking("StartCameraShaking"));
  Seconds(0.3);
  EXPECT_FALSE(CameraShake::instance->IsInvoking("StartCameraShaking"));
  // Compared exactly, so any drift left over from the shake fails.
  EXPECT_EQ(cam->Position(), rest);
}

struct WishCase {
  int level;
  bool blinks;
};

// DressedGame is already a gtest fixture, so only the parameter interface is added rather than
// TestWithParam, which would bring in a second Test base.
class WishCardBlink : public DressedGame, public ::testing::WithParamInterface<WishCase> {};

TEST_P(WishCardBlink, OnlyTheFirstLevelsCardBlinksWithAHandThenFadesAndRestsTheHand) {
  // Set before loading, so that the scene starts on this level.
  Prefs::SetInt("levelSaveId", GetParam().level);
  LoadGame();
  SceneObject* hint = Find("WishCardHint");
  ASSERT_NE(hint, nullptr);
  auto* group = hint->GetComponent<CanvasGroup>();
  EXPECT_EQ(group->alpha, 0) << "not before the level starts";
  Press("StartButton");
  ASSERT_TRUE(hint->activeInHierarchy());
  float lowest = 1;
  int dips = 0;
  bool wasLow = false;
  // Four blinks of 0.8 s, then a 0.6 s fade.
  for (int i = 0; i < 260; ++i) {
    Frames(1);
    // 190 frames are about 3.17 s, just short of the four blinks' 3.2 s, so the fade to 0 cannot
    // pass for a blink's low point.
    if (i < 190) lowest = std::min(lowest, group->alpha);  // the blinks, before the fade
    const bool low = group->alpha < 0.7f;
    // Counts the moments alpha falls below 0.7, not the frames spent there: 1, 0.6, 0.6, 1 is one
    // dip. The final fade can add another, hence at least four below.
    dips += low && !wasLow;
    wasLow = low;
  }
  if (!GetParam().blinks) {
    EXPECT_EQ(lowest, 0) << "no blink";
    // Alpha is 0 from the first sample while wasLow starts false, so staying hidden counts as a
    // single dip.
    EXPECT_EQ(dips, 1) << "hidden from the start";
    EXPECT_EQ(group->alpha, 0);
    return;
  }
  EXPECT_NEAR(lowest, 0.6f, 0.02f);
  EXPECT_GE(dips, 4);
  EXPECT_EQ(group->alpha, 0);
  // The HUD hides for the photo and shows again: the card does not blink again.
  UIManager::instance->gameObject()->SetActive(false);
  Frames(1);
  UIManager::instance->gameObject()->SetActive(true);
  Seconds(0.5);
  // Blinks go no lower than about 0.6, so a restarted one would show up as an alpha above 0.
  EXPECT_EQ(group->alpha, 0);
  auto* hand = Find("WishCardHintHand")->GetComponent<RectTransform>();
  EXPECT_EQ(hand->anchoredPosition, Vec2(25, -50));
  EXPECT_FALSE(group->blocksRaycasts) << "the card takes its own taps";
}

INSTANTIATE_TEST_SUITE_P(Levels, WishCardBlink,
                         ::testing::Values(WishCase{1, true}, WishCase{2, false},
                                           WishCase{5, false}),
                         [](const auto& info) {
                           // The level serves as the test's name suffix, so it must differ between
                           // cases.
                           return "Level" + std::to_string(info.param.level);
                         });

TEST_F(DressedGame, TheWinPanelsRaysTurnAndItsGlowAndTwinkleShowOnceBehindTheRing) {
  LoadGame();
  UIManager::instance->LevelCompleted(0.8f);
  Seconds(1.5);
  Frames(2);
  ASSERT_TRUE(Find("WinPanel")->activeInHierarchy());
  Transform* card = Find("WinCard")->transform();
  const int ring = Find("WinRing")->transform()->GetSiblingIndex();
  for (const char* behind : {"WinRays", "WinGlow", "WinTwinkle"}) {
    EXPECT_EQ(Find(behind)->transform()->Parent(), card) << behind;
    // Lower siblings draw first and so lie behind. The order means something only under one
    // parent, which is why the parent is checked as well.
    EXPECT_LT(Find(behind)->transform()->GetSiblingIndex(), ring) << behind;
  }
  Transform* rays = Find("WinRays")->transform();
  auto* glow = Find("WinGlow")->GetComponent<Image>();
  auto* twinkle = Find("WinTwinkle")->GetComponent<Image>();
  const Quat turned = rays->localRotation;
  // Sprites are collected by address, so a frame that stays up for several samples counts once.
  std::set<const Sprite*> frames;
  float brightest = 0;
  for (int i = 0; i < 120; ++i) {
    // Sampled before the frame is stepped, so the state at the start of the loop counts too.
    if (twinkle->gameObject()->activeSelf()) frames.insert(twinkle->sprite.get());
    if (glow->gameObject()->activeSelf()) brightest = std::max(brightest, glow->color.a);
    Frames(1);
  }
  // 24 degrees a second for 2 s.
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(turned) * rays->localRotation)), 48, 2);
  EXPECT_GT(brightest, 0.95f);
  EXPECT_FALSE(glow->gameObject()->activeSelf()) << "a glow swells once";
  EXPECT_EQ(frames.size(), static_cast<size_t>(GameArt::kTwinkleFrames));
  EXPECT_FALSE(twinkle->gameObject()->activeSelf()) << "the flipbook runs once";
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DressedGame, TheWinPanelsConfettiBouncesOffTheScreensEdgesAndDropsOutAtTheBottom) {
  LoadGame();
  UIManager::instance->LevelCompleted(0.8f);
  Seconds(1.5);
  Frames(1);
  std::vector<Image*> pieces;
  // Inactive pieces are gathered as well, so the list covers the whole pool and stays valid as
  // pieces switch off.
  for (SceneObject* o : world.Objects()) {
    if (o->name == "ConfettiPiece") pieces.push_back(o->GetComponent<Image>());
  }
  ASSERT_FALSE(pieces.empty());
  // The bottom trigger from creation and the four edges the first throw asked for.
  int edges = 0, triggers = 0;
  for (SceneObject* o : world.Objects()) {
    if (auto* e = o->GetComponent<EdgeCollider2D>()) {
      ++edges;
      triggers += e->isTrigger;
    }
  }
  EXPECT_EQ(edges, 5);
  EXPECT_EQ(triggers, 1);
  int bounces = 0, flying = 0;
  // A zero start means that a piece's first movement cannot count as a bounce, because the product
  // of the two motions is 0, not negative.
  std::vector<float> lastDx(pieces.size(), 0);
  std::vector<Vec3> last(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i) last[i] = pieces[i]->transform()->Position();
  for (int f = 0; f < 200; ++f) {
    Frames(1);
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (!pieces[i]->gameObject()->activeSelf()) continue;
      const Vec3 p = pieces[i]->transform()->Position();
      ++flying;
      EXPECT_GE(p.x, -0.5f);
      EXPECT_LE(p.x, kWidth + 0.5f);
      // The sides and top get half a pixel of slack. There is no lower limit, as pieces leave
      // through the bottom.
      EXPECT_LE(p.y, kHeight + 0.5f);
      const float dx = p.x - last[i].x;
      // A side edge turns it back: its sideways motion changes sign at a side.
      if (dx * lastDx[i] < 0 && (last[i].x < 1 || last[i].x > kWidth - 1)) ++bounces;
      // Updated only after the bounce check, which needs the previous motion and position. A piece
      // at x = 0.5 going from -2 to 2 a frame has product -4 and counts.
      lastDx[i] = dx;
      last[i] = p;
    }
  }
  // Shows that the limits above were tested on moving pieces, not skipped for inactive ones.
  EXPECT_GT(flying, 0);
  EXPECT_GT(bounces, 0);
  for (Image* piece : pieces) EXPECT_FALSE(piece->gameObject()->activeSelf());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(DressedGame, ThePhotoLandsWithAGoldFlashOfItsMat) {
  LoadGame();
  UIManager::instance->ShowEndScreenShare();
  Frames(2);
  auto* mat = Find("PhotoMat")->GetComponent<Image>();
  const Color rest = mat->color;
  ScreenShareEndPanel::ins->OnScreenShootButtonPressed();
  float goldest = 0;  // how far blue drops towards the gold's
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // The flash comes and goes, so the largest drop over the second is kept instead of a value at
    // a fixed moment.
    goldest = std::max(goldest, rest.b - mat->color.b);
  }
  EXPECT_TRUE(Find("FinalUI")->activeInHierarchy());
  EXPECT_GT(goldest, 0.3f);
  // Back to its rest but for the last frame's share of the way.
  EXPECT_NEAR(mat->color.b, rest.b, 0.1f);
}

// The fans' picks, in charctersArray order: material, mesh, cheer and sign.
struct Picks {
  // A flat list with four entries a fan: index 6 is the second fan's cheer, since 6 % 4 = 2. The
  // pointers are only compared, never followed, which lets different types share the list.
  std::vector<const void*> looks;
  bool operator==(const Picks&) const = default;
};

class DressedCatwalk : public DressedGame {
 protected:
  Picks PicksOnStage() {
    Picks p;
    for (const Ref<Transform>& fan : LevelManager::instance->stageHolder->charctersArray) {
      auto* r = fan->gameObject()->GetComponent<MeshRenderer>();
      p.looks.push_back(r->material.get());
      p.looks.push_back(r->mesh.get());
      p.looks.push_back(fan->gameObject()->GetComponent<Animator>()->clip.get());
      p.looks.push_back(
          fan->gameObject()->GetComponentInChildren<SpriteRenderer>(true)->sprite.get());
    }
    return p;
  }
};

TEST_F(DressedCatwalk, TheAudienceIsDressedByItsPickersTheSameWayForTheSameSeed) {
  LoadGame();
  ToCatwalk();
  std::set<const void*> materials, meshes, cheers, signs;
  // The expected looks are known by address, so this works only while the getters hand back the
  // same shared objects that the scene uses.
  for (int i = 0; i < kAudienceColours; ++i)
    materials.insert(AudienceMaterial(AudienceColour(i)).get());
  for (int i = 0; i < kAudienceShapes; ++i) meshes.insert(AudienceMeshVariant(i).get());
  for (const auto& c : AudienceCheerClips()) cheers.insert(c.get());
  for (int i = 0; i < Pictures::kBurstCount; ++i) signs.insert(Pictures::Burst(i).get());
  const Picks first = PicksOnStage();
  std::set<const void*> seen[4];
  for (size_t i = 0; i < first.looks.size(); ++i) seen[i % 4].insert(first.looks[i]);
  // Must keep the order in which PicksOnStage pushes a fan's looks.
  const std::set<const void*>* from[4] = {&materials, &meshes, &cheers, &signs};
  for (int k = 0; k < 4; ++k) {
    for (const void* look : seen[k]) EXPECT_TRUE(from[k]->count(look)) << "pick " << k;
    EXPECT_GE(seen[k].size(), 2u) << "pick " << k << ": twenty fans, all alike";
  }
  // The same seed dresses them alike again.
  Random::InitState(seed);
  // The seed has to be set before the load, so that the pickers draw the same numbers as the first
  // time.
  LoadGame();
  ToCatwalk();
  EXPECT_EQ(PicksOnStage(), first);
}

TEST_F(DressedCatwalk, TheFansBobOnTheSpotAndWaveTheirSigns) {
  LoadGame();
  ToCatwalk();
  Transform* fan = LevelManager::instance->stageHolder->charctersArray.front().Get();
  Transform* sign = fan->GetChild(0);
  ASSERT_EQ(sign->gameObject()->name, "Sign");
  const Vec3 home = fan->Position();
  float lo = 1e9f, hi = -1e9f;
  // Collects distinct heights; a sign that hangs still would leave one value.
  std::set<float> signAt;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    const Vec3 p = fan->Position();
    // Sideways position is held to a tiny tolerance, so the bob has to be purely vertical.
    EXPECT_NEAR(p.x, home.x, 1e-4f);
    EXPECT_NEAR(p.z, home.z, 1e-4f);
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
    signAt.insert(sign->localPosition.y);
  }
  EXPECT_GT(hi - lo, 0.005f) << "they bob";
  EXPECT_GT(lo, -0.06f) << "never sink into the floor";
  EXPECT_LT(hi, 0.15f) << "small hops";
  EXPECT_GT(signAt.size(), 10u) << "the cheer moves the sign";
}

TEST_F(DressedCatwalk, TheRunwaysLightsRunAndItsArchLightsUpAsTheStageShows) {
  LoadGame();
  Press("StartButton");
  Seconds(0.6);
  // The same steps as ToCatwalk but without its last wait, which would let the arch light up
  // before it could be seen dark.
  for (int i = 0; i < 3; ++i) {
    LevelManager::instance->OnNextButtonPressed();
    Seconds(0.2);
  }
  SceneObject* stage = Find("CatwalkStage");
  // Stops on the first frame in which the stage is active, and gives up after a second.
  for (int i = 0; i < 60 && !stage->activeInHierarchy(); ++i) Frames(1);
  ASSERT_TRUE(stage->activeInHierarchy());
  std::vector<MeshRenderer*> arch, strips;
  for (SceneObject* o : world.Objects()) {
    // Matches names that begin with Arch. Each such object needs a MeshRenderer, as the pointers
    // are used unchecked below.
    if (o->name.rfind("Arch", 0) == 0) arch.push_back(o->GetComponent<MeshRenderer>());
    if (o->name == "EdgeStrip") strips.push_back(o->GetComponent<MeshRenderer>());
  }
  ASSERT_EQ(arch.size(), 3u);
  ASSERT_EQ(strips.size(), 2u);
  for (MeshRenderer* a : arch) EXPECT_LT(a->material->color.a, 0.2f) << "dark as it shows";
  const float offset = strips[0]->material->mainTextureOffset.y;
  Seconds(0.5);
  for (MeshRenderer* a : arch) EXPECT_EQ(a->material->color, Color::White());
  for (MeshRenderer* s : strips) {
    // Both strips are measured from the first one's offset, so they also have to scroll in step:
    // 1.5 × 0.5 s = 0.75.
    EXPECT_NEAR(s->material->mainTextureOffset.y - offset, 0.75f, 0.05f);  // 1.5 a second
    EXPECT_NE(s->material->mainTexture, nullptr);
  }
}

TEST_F(DressedCatwalk, TheFollowSpotGoesDownTheRunwayWithHerAndTheCameraKeepsItsPlace) {
  LoadGame();
  ToCatwalk();
  Transform* spot = Find("FollowSpot")->transform();
  Transform* hips = nullptr;
  for (SceneObject* o : world.Objects()) {
    // The name alone may match other skeletons, so the hips are taken from under the character
    // holder.
    if (o->name == "Hips" &&
        o->transform()->IsChildOf(LevelManager::instance->charcterHolder->transform())) {
      hips = o->transform();
    }
  }
  ASSERT_NE(hips, nullptr);
  ASSERT_NE(Find("FollowSpot")->GetComponent<CameraFollow>()->target.Get(), nullptr);
  // Taken when she is already on stage, so the distance checked below covers only the rest of her
  // walk.
  const float startZ = spot->Position().z;
  const Vec3 camera = Camera::main->transform()->Position();
  EXPECT_EQ(camera, LevelManager::instance->stageHolder->cameraPos->Position());
  Seconds(1.5);  // her walk is done
  EXPECT_NEAR(spot->Position().x, hips->Position().x, 1e-4f);
  // Looser along the runway than across it, which leaves the spot room to trail her slightly.
  EXPECT_NEAR(spot->Position().z, hips->Position().z, 0.05f);
  EXPECT_LT(spot->Position().z, startZ - 0.8f) << "it came down the runway with her";
  EXPECT_GT(spot->Position().y, 0) << "above the floor";
  EXPECT_EQ(Camera::main->depthTextureMode, kDepth);
}

}  // namespace
}  // namespace denim
