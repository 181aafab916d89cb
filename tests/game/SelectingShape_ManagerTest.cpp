// The sticker stage as a finger plays it: the preview made on the front of the thigh, turned
// from the model's rotation, dragged with the grab offset, fixed by done as a lasting decal
// that becomes a paint target; and the bad presses that must leave the level going.
#include "game/SelectingShape_Manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/EmojiParticles_Manager.h"
#include "content/Pictures.h"
#include "game/CharcterHolder.h"
#include "platform/Input.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/DesignStagesFixture.h"

namespace denim {
namespace {

class StickerStage : public test::DesignStagesFixture {
 protected:
  Transform* Preview() {
    DecalProjector* p = Stickers().previewProjector.Get();
    return p ? p->transform()->Parent() : nullptr;
  }
  bool Shown(const char* name) { return Find(name)->activeInHierarchy(); }
  size_t ProjectedTriangles() {
    const Mesh* m = Stickers().previewProjector->ProjectedMesh(0);
    return m ? m->TriangleCount() : 0;
  }
};

TEST_F(StickerStage, APressMakesAPreviewOnTheThighTurnedFromTheModelsRotation) {
  ToStickerStage();
  EXPECT_TRUE(Shown("SelectingShape"));
  EXPECT_FALSE(Shown("NextButton"));  // it hid itself; a sticker must be placed first

  // The design position turns her to its camera (y = 180): the preview's local y is 0.
  Level().OnSelectShapeButtonPressed(2);
  ASSERT_NE(Preview(), nullptr);
  EXPECT_NEAR(Preview()->LocalEulerAngles().y, 0, 0.5);
  EXPECT_GT(ProjectedTriangles(), 0u) << "the picture shows on the jeans under the preview";
  EXPECT_EQ(Stickers().previewProjector->picture, Stickers().decalAssets[2]);
  EXPECT_TRUE(Stickers().hasDecal);
  EXPECT_EQ(Stickers().lastId, 2);
  EXPECT_FALSE(Shown("SelectingShape"));
  EXPECT_FALSE(Shown("NextButton"));
  EXPECT_NEAR(Stickers().castdistance,
              glm::distance(Cam().transform()->Position(), Preview()->Position()), 1e-4);
  Level().OnDoneButtonPressed();

  // Facing the other way (y = 0, after a flip from there): -180, and the deep box still
  // finds the thigh's near side.
  Level().charcterHolder->transform()->SetRotation(Quat(1, 0, 0, 0));
  Level().OnSelectShapeButtonPressed(3);
  const float y = Preview()->LocalEulerAngles().y;
  EXPECT_LT(std::abs(std::remainder(y + 180.0f, 360.0f)), 0.5f) << y;
  Level().OnFlipButtonPressed();
  Seconds(0.6);
  Level().OnDoneButtonPressed();
  Level().OnSelectShapeButtonPressed(4);
  EXPECT_NEAR(Preview()->LocalEulerAngles().y, 0, 0.5);
  EXPECT_GT(ProjectedTriangles(), 0u);
}

TEST_F(StickerStage, FingerDownAndUpWithoutAMoveLeavesThePreviewAndShowsDone) {
  ToStickerStage();
  Level().OnSelectShapeButtonPressed(0);
  Frames(1);
  const Vec3 made = Preview()->Position();
  const size_t buzzes = Vibrations().size();
  const Vec2 at = ScreenOf(made) + Vec2(10, -6);
  Input::FingerDown(0, at);
  Frames(1);
  EXPECT_FALSE(Shown("DoneButton"));
  Input::FingerUp(0, at);
  Frames(1);
  EXPECT_NEAR(glm::distance(Preview()->Position(), made), 0, 1e-5);
  EXPECT_TRUE(Shown("DoneButton"));
  const std::vector<int> buzz = Vibrations();
  EXPECT_EQ(std::vector<int>(buzz.begin() + static_cast<long>(buzzes), buzz.end()),
            (std::vector<int>{50, 50}));
}

TEST_F(StickerStage, TheDragKeepsTheGrabOffsetInXAndZAndTakesTheFingersHeight) {
  ToStickerStage();
  Level().OnSelectShapeButtonPressed(0);
  Frames(1);
  const Vec3 made = Preview()->Position();
  const Vec2 down = ScreenOf(made) + Vec2(8, -12);  // right of and below the preview
  Input::FingerDown(0, down);
  Frames(1);
  const Vec3 grabbed = Stickers().newPos;
  EXPECT_NEAR(Stickers().offset.y, 0, 1e-6);
  EXPECT_NEAR(Stickers().offset.x, made.x - grabbed.x, 1e-5);
  const Vec2 to = down + Vec2(-6, 14);
  Input::FingerMove(0, to);
  Frames(1);
  const Vec3 under = Cam().ScreenToWorldPoint(Vec3(to, Stickers().castdistance));
  const Vec3 now = Preview()->Position();
  EXPECT_NEAR(now.y, under.y, 1e-4);  // the height jumped to the finger's
  EXPECT_NEAR(now.x, under.x + Stickers().offset.x, 1e-4);
  EXPECT_NEAR(now.z, under.z + Stickers().offset.z, 1e-4);
  EXPECT_GT(ProjectedTriangles(), 0u);
  Input::FingerUp(0, to);
  Frames(1);
}

TEST_F(StickerStage, AFingerFromTheOverlayIsIgnoredUntilItSlidesOntoTheScene) {
  ToStickerStage();
  Level().OnSelectShapeButtonPressed(1);
  Frames(1);
  const Vec3 made = Preview()->Position();
  const std::optional<Vec2> flip = session->LocateControl("FlipButton");
  ASSERT_TRUE(flip);
  const size_t buzzes = Vibrations().size();
  Input::FingerDown(0, *flip);
  Frames(1);
  Input::FingerMove(0, *flip + Vec2(-2, 0));
  Frames(1);
  EXPECT_NEAR(glm::distance(Preview()->Position(), made), 0, 1e-5);
  EXPECT_EQ(Vibrations().size(), buzzes) << "the finger-down over the overlay was not handled";
  // Onto the jeans: it follows with the offset of the last handled finger-down, none yet.
  const Vec2 scene = ScreenOf(made) + Vec2(-5, 5);
  Input::FingerMove(0, scene);
  Frames(1);
  const Vec3 under = Cam().ScreenToWorldPoint(Vec3(scene, Stickers().castdistance));
  EXPECT_NEAR(glm::distance(Preview()->Position(), under), 0, 1e-4);
  Input::FingerUp(0, scene);
  Frames(1);
  EXPECT_TRUE(Shown("DoneButton"));
}

TEST_F(StickerStage, DoneMakesALastingDecalThatBecomesAPaintTarget) {
  ToStickerStage();
  Level().OnSelectShapeButtonPressed(5);
  Frames(1);
  Level().OnDoneButtonPressed();
  EXPECT_EQ(Stickers().jeansDecalSystem->DecalCount(), 1);
  EXPECT_FALSE(Stickers().hasDecal);
  EXPECT_FALSE(Stickers().previewProjector);
  Frames(1);
  EXPECT_EQ(Find("StickerPreview"), nullptr);
  EXPECT_TRUE(Shown("NextButton"));
  EXPECT_TRUE(Shown("SelectingShape"));
  EXPECT_TRUE(Level().drawDecals.empty());  // two frames, a collider, one more frame
  Frames(2);
  ASSERT_EQ(Level().drawDecals.size(), 1u);
  SceneObject* decal = Level().drawDecals[0].Get();
  EXPECT_NE(decal->GetComponent<PaintCanvas>(), nullptr);
  EXPECT_EQ(decal->GetComponent<SkinnedMeshRenderer>()->sharedMesh->name, "Sticker strawberry");
}

TEST_F(StickerStage, TheSameStickerTwiceMakesTwoDecalsAndCountsTwice) {
  ToStickerStage();
  const int wished = Level().rightDenimId;
  const int base = Level().CalculateRating();
  ASSERT_NE(PlaceSticker(wished), nullptr);
  ASSERT_NE(PlaceSticker(wished), nullptr);
  EXPECT_EQ(Stickers().jeansDecalSystem->DecalCount(), 2);
  EXPECT_EQ(Level().CalculateRating(), base + 16);
  EXPECT_EQ(Level().selectDinimIDS, (std::vector<int>{wished, wished}));
}

TEST_F(StickerStage, IdsBeyondTheDecalTypesWrapWhileThePreviewKeepsItsPicture) {
  ToStickerStage();
  Stickers().decals.resize(4);
  Level().OnSelectShapeButtonPressed(5);
  EXPECT_EQ(Stickers().previewProjector->picture, Stickers().decalAssets[5]);
  Frames(1);
  Level().OnDoneButtonPressed();
  Frames(3);
  ASSERT_EQ(Level().drawDecals.size(), 1u);
  EXPECT_EQ(Level().drawDecals[0]->GetComponent<SkinnedMeshRenderer>()->sharedMesh->name,
            "Sticker flower");  // type 5 % 4 = 1
}

TEST_F(StickerStage, BadPressesStopWithOneLineAndTheLevelGoesOn) {
  ToStickerStage();
  // A sticker id without a picture: one error, no preview, the chooser still there.
  world.Guard(&Level(), "press", [this] { Level().OnSelectShapeButtonPressed(9); });
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("sticker id 9"), std::string::npos);
  EXPECT_FALSE(Stickers().hasDecal);
  EXPECT_TRUE(Shown("SelectingShape"));

  // No decal types at the done press: one error, no decal, next and the chooser shown.
  const std::vector<DecalType> types = Stickers().decals;
  Stickers().decals.clear();
  Level().OnSelectShapeButtonPressed(0);
  Frames(1);
  world.Guard(&Level(), "press", [this] { Level().OnDoneButtonPressed(); });
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_NE(Errors()[1].find("decals is empty"), std::string::npos);
  EXPECT_EQ(Stickers().jeansDecalSystem->DecalCount(), 0);
  EXPECT_TRUE(Shown("NextButton"));
  Stickers().decals = types;

  // A preview dragged off the model: one log line, no decal, no error, the preview gone.
  Level().OnSelectShapeButtonPressed(0);
  Frames(1);
  const Ref<SceneObject> dragged(Preview()->gameObject());
  Preview()->SetPosition(Preview()->Position() + Vec3(1.2f, 0, 0));
  Level().OnDoneButtonPressed();
  Frames(1);
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Stickers().jeansDecalSystem->DecalCount(), 0);
  int missed = 0;
  for (const Json& e : Trace::Events("log"))
    missed += e["text"] == "the sticker missed the jeans; no decal made";
  EXPECT_EQ(missed, 1);
  EXPECT_FALSE(dragged);

  // And the level goes on to the painting stage.
  Level().OnNextButtonPressed();
  EXPECT_EQ(Level().currentStage, GameStages::paintImge);
}

// A done press with the sticker off the jeans: no cheer, a soft "nope" in the frame of the
// press, the picture flying back to its button and a toast; on the jeans, the cheer as ever.
TEST_F(StickerStage, AStickerDroppedOffTheJeansFliesBackWithANopeAndNoCheer) {
  for (const bool off : {true, false}) {
    SCOPED_TRACE(off ? "off the jeans" : "on the jeans");
    ToStickerStage();
    Press("Sticker2");
    if (off) Preview()->SetPosition(Preview()->Position() + Vec3(1.2f, 0, 0));
    UIManager::instance->ActivateDoneButton();
    Seconds(1.6);  // the stage's own cheer is over
    const size_t seen = Trace::Lines().size();
    Press("DoneButton");
    int64_t pressFrame = -1;
    bool nope = false;
    for (size_t i = seen; i < Trace::Lines().size(); ++i) {
      const Json e = Json::parse(Trace::Lines()[i]);
      if (e["ev"] == "control" && e["name"] == "DoneButton") pressFrame = e["f"];
      nope = nope || (e["ev"] == "sound" && e["name"] == "nope" && e["f"] == pressFrame);
    }
    ASSERT_GE(pressFrame, 0);
    EXPECT_EQ(nope, off);
    bool cheering = false;
    for (const auto& p : EmojiParticles_Manager::instance->goodEmojiParticles) {
      cheering = cheering || p->IsAlive();
    }
    EXPECT_EQ(cheering, !off);
    SceneObject* flyer = Find("ReturningSticker");
    EXPECT_EQ(flyer->activeInHierarchy(), off);
    if (!off) continue;
    EXPECT_EQ(flyer->GetComponent<Image>()->sprite, Pictures::Sticker(2));
    EXPECT_EQ(Find("ToastText")->GetComponent<Text>()->text, "Drop stickers on her jeans");
    EXPECT_TRUE(Find("Toast")->activeInHierarchy());
    // It ends on its button in the chooser, then goes.
    UiSystem& ui = *UiSystem::Current();
    const Vec2 button = ui.ScreenRectOf(Find("Sticker2"))->Center();
    const float startGap = glm::distance(ui.ScreenRectOf(flyer)->Center(), button);
    Seconds(0.34);
    ASSERT_TRUE(flyer->activeInHierarchy());
    EXPECT_LT(glm::distance(ui.ScreenRectOf(flyer)->Center(), button), 0.1f * startGap + 2);
    Seconds(0.2);
    EXPECT_FALSE(flyer->activeInHierarchy());
  }
}

TEST_F(StickerStage, ADecalOnTheThighWalksWithTheThigh) {
  ToStickerStage();
  SceneObject* decal = PlaceSticker(0);
  ASSERT_NE(decal, nullptr);
  const Vec3 before = DrawnCentre(decal);
  Transform* thigh = Level().charcterHolder->transform()->Find("Hips/ThighL");
  ASSERT_NE(thigh, nullptr);
  const Vec3 onThighBefore = thigh->InverseTransformPoint(before);
  thigh->localRotation = thigh->localRotation * glm::angleAxis(glm::radians(25.0f), Vec3(1, 0, 0));
  const Vec3 after = DrawnCentre(decal);
  EXPECT_GT(glm::distance(before, after), 0.02f) << "the sticker moved with the leg";
  EXPECT_NEAR(glm::distance(thigh->InverseTransformPoint(after), onThighBefore), 0, 0.01f);
}

}  // namespace
}  // namespace denim
