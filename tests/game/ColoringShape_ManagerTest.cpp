// The painting stage as a finger plays it: the brush follows, the camera glides to a paint
// target, dabs wait 0.6 s, brush time over targets shows the next button, and the spray and
// the painting sound start and pause as the finger goes on, off and between targets; a press
// held still paints the sticker under it, which the glide keeps under the finger. Then the
// paint target drawn: a dab at the ray's hit lands where the sticker is seen.
#include "game/ColoringShape_Manager.h"

#include <gtest/gtest.h>

#include "audio/AudioManagerMain.h"
#include "content/DesignStages.h"
#include "game/CameraRig.h"
#include "game/CharcterHolder.h"
#include "platform/Input.h"
#include "platform/RectTransform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "support/DesignStagesFixture.h"

namespace denim {
namespace {

class PaintStage : public test::DesignStagesFixture {
 protected:
  // The finger that puts the brush over `world` (a point on the jeans), moved there.
  Vec2 FingerFor(Vec3 world) {
    const float z = Painting().brushHolder->Position().z;
    return ScreenOf(Vec3(world.x, world.y, z));
  }
  void MoveTo(Vec3 world) {
    Input::FingerMove(0, FingerFor(world));
    Frames(1);
  }
  void DownOn(Vec3 world) {
    Input::FingerDown(0, FingerFor(world) + Vec2(2, 0));
    Frames(1);
    MoveTo(world);
  }
  void Lift() {
    Input::FingerUp(0, Input::GetTouch(0).position);
    Frames(1);
  }
  bool Spraying() { return Painting().brushParticles[0]->isPlaying(); }
  int SprayPlays() {
    int n = 0;
    for (const Json& e : Trace::Events("sound")) n += e["name"] == "PaintSpray";
    return n;
  }
  // A checksum of a paint target's pixels.
  static uint64_t Pixels(SceneObject* decal) {
    const Texture* t = decal->GetComponent<PaintCanvas>()->PaintTexture();
    uint64_t sum = 0;
    for (int y = 0; y < t->height(); ++y) {
      const uint8_t* row = t->Row(y);
      for (size_t i = 0; i < t->RowBytes(); ++i) sum = sum * 31 + row[i];
    }
    return sum;
  }
};

TEST_F(PaintStage, BrushTimeOverATargetShowsNextAfterStepTimeTheWaitIncluded) {
  ToStickerStage();
  SceneObject* decal = PlaceSticker(0);
  ASSERT_NE(decal, nullptr);
  ToPaintStage();
  EXPECT_TRUE(Find("Brush")->activeInHierarchy());
  EXPECT_TRUE(Find("ColorPalete")->activeInHierarchy());
  EXPECT_FALSE(Find("NextButton")->activeInHierarchy());
  const Vec3 start = Cam().transform()->Position();
  EXPECT_NEAR(glm::distance(Painting().camrig->startPos, start), 0, 1e-5);
  const uint64_t clean = Pixels(decal);

  const Vec3 centre = DrawnCentre(decal);
  DownOn(centre);
  ASSERT_EQ(Painting().prevoiusPaint.Get(), decal->GetComponent<PaintCanvas>());
  EXPECT_FALSE(Painting().canPaint);
  Seconds(0.5);
  EXPECT_EQ(Pixels(decal), clean) << "no dab in the first 0.6 s";
  EXPECT_FALSE(Spraying());
  Seconds(0.2);
  EXPECT_TRUE(Painting().canPaint);
  EXPECT_TRUE(Spraying());
  EXPECT_NE(Pixels(decal), clean);
  EXPECT_EQ(SprayPlays(), 1);
  // The glide ends 0.5 in front of the target's middle.
  const Bounds b = decal->GetComponent<SkinnedMeshRenderer>()->WorldBounds();
  EXPECT_NEAR(Cam().transform()->Position().z, b.Center().z + 0.5f, 1e-3);

  Seconds(4.0);  // 4.7 s of brush time in all
  EXPECT_FALSE(Find("NextButton")->activeInHierarchy());
  Seconds(0.35);
  EXPECT_TRUE(Find("NextButton")->activeInHierarchy());
  EXPECT_NEAR(Painting().currentTime, 5.05 + 2 / 60.0,
              0.01);  // the down's and the move's frames too

  // The lift glides the camera back, stops the spray and pauses the sound.
  Lift();
  EXPECT_FALSE(Painting().prevoiusPaint);
  EXPECT_FALSE(Painting().canPaint);
  EXPECT_FALSE(Spraying());
  EXPECT_FALSE(Painting().audioPlaying);
  Seconds(0.6);
  EXPECT_NEAR(glm::distance(Cam().transform()->Position(), start), 0, 1e-4);
  const float kept = Painting().currentTime;
  DownOn(centre);  // a new touch glides again and waits again; the time is not reset
  EXPECT_FALSE(Painting().canPaint);
  EXPECT_GT(Painting().currentTime, kept);
}

TEST_F(PaintStage, WithNoStickerNothingIsPaintedAndNextNeverShows) {
  ToStickerStage();
  Level().OnSelectShapeButtonPressed(0);  // taken, never fixed
  Frames(1);
  UIManager::instance->ActivateNextButton();
  ToPaintStage();
  const Vec3 from = Painting().brushHolder->Position();
  Input::FingerDown(0, FingerFor(Vec3(-16, 0.7f, 0)));
  Frames(1);
  for (int i = 0; i < 400; ++i) MoveTo(Vec3(-16.1f + 0.0005f * static_cast<float>(i), 0.7f, 0));
  EXPECT_GT(glm::distance(Painting().brushHolder->Position(), from), 0.05f);
  EXPECT_NEAR(Painting().brushHolder->Position().z, from.z, 1e-5);
  EXPECT_EQ(Painting().currentTime, 0);
  EXPECT_FALSE(Find("NextButton")->activeInHierarchy());
  EXPECT_EQ(SprayPlays(), 0);
}

TEST_F(PaintStage, ATouchOnThePaletteNeitherMovesTheBrushNorPaintsAndItsPressSetsTheColour) {
  ToStickerStage();
  ASSERT_NE(PlaceSticker(1), nullptr);
  ToPaintStage();
  const Vec3 from = Painting().brushHolder->Position();
  const std::optional<Vec2> swatch = session->LocateControl("PaintColor3");
  ASSERT_TRUE(swatch);
  Input::FingerDown(0, *swatch);
  Frames(1);
  Input::FingerMove(0, *swatch + Vec2(1, 0));
  Frames(1);
  EXPECT_NEAR(glm::distance(Painting().brushHolder->Position(), from), 0, 1e-6);
  EXPECT_EQ(Painting().currentTime, 0);
  const size_t buzzes = Vibrations().size();
  Input::FingerUp(0, *swatch + Vec2(1, 0));
  Frames(1);
  const Color want = DesignStages::PaintColor(3);
  EXPECT_EQ(Painting().brush.color, want);
  EXPECT_EQ(Painting().brushTopRender->material->color, want);
  EXPECT_EQ(Painting().brushParticles[0]->settings.startColor, want);
  EXPECT_EQ(Vibrations().back(), 25);
  EXPECT_EQ(Vibrations().size(), buzzes + 1);
  const float x = Find("PaintColor3")->GetComponent<RectTransform>()->anchoredPosition.x;
  EXPECT_EQ(Find("PaintColorMarker")->GetComponent<RectTransform>()->anchoredPosition.x, x);
}

TEST_F(PaintStage, TheSprayAndTheSoundGoingOnOffAndBetweenTargets) {
  ToStickerStage();
  SceneObject* a = PlaceSticker(0);
  Level().OnSelectShapeButtonPressed(4);
  Frames(1);
  Transform* preview = Stickers().previewProjector->transform()->Parent();
  // Lower on the same thigh, close enough to be in sight from the close-up on the first.
  preview->SetPosition(preview->Position() + Vec3(0, -0.09f, 0));
  Level().OnDoneButtonPressed();
  Transform* system = Stickers().jeansDecalSystem->transform();
  ASSERT_EQ(system->ChildCount(), 2);
  SceneObject* b = system->GetChild(1)->gameObject();
  // Beside the first sticker, a surface that takes rays but has no canvas.
  SceneObject* plain = world.CreateObject("PlainSurface");
  const Vec3 at = DrawnCentre(a);
  plain->transform()->SetPosition(at + Vec3(0.14f, 0, -0.02f));
  plain->AddComponent<MeshCollider>()->sharedMesh = Mesh::Quad(0.1f, 0.1f);
  ToPaintStage();

  DownOn(at);
  Seconds(0.7);
  ASSERT_TRUE(Spraying());
  ASSERT_TRUE(Painting().audioPlaying);

  // Onto the second target without a lift: a new glide, no dabs for 0.6 s, the spray on.
  const uint64_t bClean = Pixels(b);
  const Vec3 toB = DrawnCentre(b);
  MoveTo(toB);
  EXPECT_EQ(Painting().prevoiusPaint.Get(), b->GetComponent<PaintCanvas>());
  EXPECT_FALSE(Painting().canPaint);
  EXPECT_TRUE(Spraying());
  Seconds(0.5);
  EXPECT_EQ(Pixels(b), bClean);
  Seconds(0.2);
  EXPECT_NE(Pixels(b), bClean);

  // Back to the first, then off onto the surface without a canvas: spray and sound stop.
  MoveTo(at);
  Seconds(0.7);
  MoveTo(at + Vec3(0.14f, 0, 0));
  EXPECT_FALSE(Spraying());
  EXPECT_FALSE(Painting().audioPlaying);
  // Back onto the same target: paints at once, the spray stays off until the next glide.
  const uint64_t aBefore = Pixels(a);
  MoveTo(at);
  EXPECT_NE(Pixels(a), aBefore);
  EXPECT_FALSE(Spraying());
  EXPECT_TRUE(Painting().audioPlaying);

  // Off onto empty space: the sound pauses, the spray (played again by a glide) keeps on.
  MoveTo(toB);
  Seconds(0.7);
  ASSERT_TRUE(Spraying());
  MoveTo(toB + Vec3(0.3f, 0, 0));
  EXPECT_FALSE(Painting().audioPlaying);
  EXPECT_TRUE(Spraying());
  Lift();
}

TEST_F(PaintStage, APressHeldStillOnASecondStickerPaintsThatOneAndKeepsItUnderTheFinger) {
  ToStickerStage();
  SceneObject* a = PlaceSticker(0);
  Level().OnSelectShapeButtonPressed(4);
  Frames(1);
  Transform* preview = Stickers().previewProjector->transform()->Parent();
  preview->SetPosition(preview->Position() + Vec3(0.02f, -0.12f, 0));  // lower on the same thigh
  Level().OnDoneButtonPressed();
  Transform* system = Stickers().jeansDecalSystem->transform();
  ASSERT_EQ(system->ChildCount(), 2);
  SceneObject* b = system->GetChild(1)->gameObject();
  ToPaintStage();

  // Paint the first, lift, let the camera glide back: the brush is left over the first.
  DownOn(DrawnCentre(a));
  Seconds(0.7);
  Lift();
  Seconds(0.6);
  const Vec3 start = Cam().transform()->Position();
  const uint64_t aPainted = Pixels(a), bClean = Pixels(b);

  // Down on a spot of the second, off its middle, and held there without a move.
  const Vec3 spot = DrawnCentre(b) + Vec3(0.03f, 0.02f, 0);
  const Vec2 finger = FingerFor(spot);
  const Vec2 spotBefore = ScreenOf(spot), middleBefore = ScreenOf(DrawnCentre(b));
  Input::FingerDown(0, finger);
  Frames(1);
  EXPECT_EQ(Painting().prevoiusPaint.Get(), b->GetComponent<PaintCanvas>());
  EXPECT_LT(glm::distance(ScreenOf(Painting().brushHolder->Position()), finger), 0.5f);
  Seconds(0.8);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_NE(Pixels(b), bClean);
  EXPECT_EQ(Pixels(a), aPainted);
  // Close up now, and what was under the finger still is: the brush exactly, the spot it
  // paints within a few pixels (it lies deeper than the brush), while the close-up doubled
  // the sticker's size on screen.
  EXPECT_LT(Cam().transform()->Position().z, start.z - 1);
  EXPECT_LT(glm::distance(ScreenOf(Painting().brushHolder->Position()), finger), 0.5f);
  EXPECT_LT(glm::distance(ScreenOf(spot), spotBefore), 12.0f) << "the sticker slid away";
  EXPECT_GT(glm::distance(ScreenOf(DrawnCentre(b)), ScreenOf(spot)),
            2 * glm::distance(middleBefore, spotBefore));
  Lift();
}

class DrawnPaintTarget : public test::DesignStagesFixture {
 protected:
  void SetUp() override { Open(true); }
  Color PixelAt(Vec2 p) {
    auto t = renderer->ReadPixels(PixelRect{static_cast<int>(p.x), static_cast<int>(p.y), 1, 1});
    return t->GetPixel(0, 0);
  }
};

TEST_F(DrawnPaintTarget, ARayThroughTheDrawnCentreHitsThePictureCentreAndADabShowsThere) {
  ToStickerStage();
  SceneObject* decal = PlaceSticker(3);
  ASSERT_NE(decal, nullptr);
  ToPaintStage();
  // The leg swings under the sticker since it was placed: the target must follow the pose.
  Transform* thigh = Level().charcterHolder->transform()->Find("Hips/ThighL");
  thigh->localRotation = thigh->localRotation * glm::angleAxis(glm::radians(12.0f), Vec3(1, 0, 0));
  Frames(1);
  // Close up, as the painting glide brings the camera.
  const Vec3 centre = DrawnCentre(decal);
  Cam().transform()->SetPosition(centre + Vec3(0, 0, 0.5f));
  Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(centre + Vec3(0, 0, 0.3f), {0, 0, -1}, hit));
  ASSERT_NE(hit.object, nullptr);
  EXPECT_EQ(hit.object->name, "MeshCollder");
  EXPECT_EQ(hit.object->transform()->Parent()->gameObject(), decal);
  EXPECT_NEAR(hit.textureCoord2.x, 0.5f, 0.02f);
  EXPECT_NEAR(hit.textureCoord2.y, 0.5f, 0.02f);

  const Vec2 at = ScreenOf(hit.point);
  const Color before = PixelAt(at);
  Brush green;
  green.color = Color(0.1f, 0.85f, 0.2f, 1);
  green.size = 0.25f;
  ASSERT_TRUE(decal->GetComponent<PaintCanvas>()->Paint(green, hit.textureCoord2));
  Frames(1);
  const Color after = PixelAt(at);
  EXPECT_GT(after.g, 0.6f) << after.r << " " << after.g << " " << after.b;
  EXPECT_GT(after.g, after.r * 2);
  EXPECT_GT(std::abs(after.g - before.g) + std::abs(after.r - before.r), 0.2f);
}

}  // namespace
}  // namespace denim
