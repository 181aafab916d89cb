// The UI effect components: their loop shapes, clocks, and runs that overlap.
#include <gtest/gtest.h>

#include <algorithm>

#include "components/AnimateImageAlpha.h"
#include "components/CanvasGroubAlphaAnim.h"
#include "components/DamageImageEffect.h"
#include "components/SpriteFlashDisappear.h"
#include "components/UIExpand.h"
#include "components/UIPulsingEffect.h"
#include "components/UIRotateConstant.h"
#include "components/UIRotateScale.h"
#include "components/UIShaker.h"
#include "components/UITextureAnimate.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "support/WorldFixture.h"

namespace denim {
namespace {

constexpr double kDt = 0.125;

class UiEffects : public test::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Frames(1, kDt);  // a frame time for the first steps that run inside a call
  }
  // An inactive element with an image, so fields can be set before the first activation.
  Image* Img(const std::string& name = "Element") {
    RectTransform* r = Element(name);
    r->gameObject()->SetActive(false);
    return r->gameObject()->AddComponent<Image>();
  }
  static float Angle(Transform* t) { return t->LocalEulerAngles().z; }
};

TEST_F(UiEffects, AdvanceThenApplyShowsOneFrameOfProgressFirstApplyThenAdvanceTheStartValue) {
  // AnimateImageAlpha: advance, then apply.
  Image* a = Img("Alpha");
  a->gameObject()->AddComponent<AnimateImageAlpha>()->image = a;
  a->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(a->color.a, 0.25f);  // 0.125 / 0.5

  // DamageImageEffect: apply, then advance; the first frame shows the start colour exactly.
  Image* d = Img("Damage");
  auto* damage = d->gameObject()->AddComponent<DamageImageEffect>();
  damage->colorTranspaarent = Color(1, 0, 0, 0);
  damage->myColor = Color(1, 0, 0, 1);
  d->gameObject()->SetActive(true);
  Frames(1, kDt);  // Start looks the image up
  damage->DamageEffect();
  EXPECT_EQ(d->color, Color(1, 0, 0, 0));
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(d->color.a, 0.625f);  // 0.125 / 0.2
  Frames(1, kDt);                       // 0.25 >= 0.2: the way back starts at the full colour
  EXPECT_EQ(d->color, Color(1, 0, 0, 1));
  Frames(2, kDt);
  EXPECT_FLOAT_EQ(d->color.a, 0.375f);  // stops short of the end by one frame's share
  Frames(3, kDt);
  EXPECT_FLOAT_EQ(d->color.a, 0.375f);

  // UIRotateScale: apply, then advance; grows from exactly nothing to just under full size.
  Image* r = Img("Spin");
  auto* spin = r->gameObject()->AddComponent<UIRotateScale>();
  spin->image = r;
  spin->duration = 0.5f;
  r->gameObject()->SetActive(true);
  EXPECT_EQ(r->transform()->localScale, Vec3(0));
  EXPECT_NEAR(Angle(r->transform()), 0.125f * 0.5f * 500, 1e-3f);
  Frames(10, kDt);
  EXPECT_EQ(r->transform()->localScale, Vec3(0.75f));
  EXPECT_FALSE(world.IsSequenceRunning(spin->effectCorotine));
}

// A fade through clear black greys what the image covers mid-way: only the alpha moves.
TEST_F(UiEffects, AnImageAlphaFadeStaysWhiteAllTheWayInAndOut) {
  Image* a = Img("Alpha");
  auto* fade = a->gameObject()->AddComponent<AnimateImageAlpha>();
  fade->image = a;
  a->gameObject()->SetActive(true);
  float highest = 0;
  for (int i = 0; i < 10 && a->gameObject()->activeSelf(); ++i) {
    EXPECT_EQ(Vec3(a->color.r, a->color.g, a->color.b), Vec3(1, 1, 1)) << "frame " << i;
    highest = std::max(highest, a->color.a);
    Frames(1, kDt);
  }
  EXPECT_FLOAT_EQ(highest, 1);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->color, Color(1, 1, 1, 0));
}

TEST_F(UiEffects, PhasesOfLengthZeroRunNoFrame) {
  RectTransform* pulse = Element("Pulse");
  pulse->gameObject()->SetActive(false);
  pulse->transform()->localScale = Vec3(2);
  auto* p = pulse->gameObject()->AddComponent<UIPulsingEffect>();
  p->startAutomaticly = true;
  p->delay = 0.25f;
  pulse->gameObject()->SetActive(true);
  Frames(10, kDt);
  EXPECT_EQ(pulse->transform()->localScale, Vec3(2));  // it only waits its delay, again and again
  EXPECT_TRUE(world.IsSequenceRunning(p->effectCorotine));

  Image* d = Img("Damage");
  d->color = Color(0, 1, 0, 1);
  auto* damage = d->gameObject()->AddComponent<DamageImageEffect>();
  damage->duration = 0;
  d->gameObject()->SetActive(true);
  Frames(1, kDt);
  damage->GoldEffect();
  EXPECT_EQ(d->color, Color(0, 1, 0, 1));
}

TEST_F(UiEffects, GroupFadesRunWhileTheClockIsAtMostTheirLengthAndTheLastStartedWins) {
  RectTransform* r = Element("Panel");
  r->gameObject()->SetActive(false);
  auto* group = r->gameObject()->AddComponent<CanvasGroup>();
  auto* fade = r->gameObject()->AddComponent<CanvasGroubAlphaAnim>();
  fade->timeAll = 0;
  r->gameObject()->SetActive(true);
  EXPECT_EQ(fade->ReturnCanvasGroup(), group);  // looked up on its own object
  EXPECT_EQ(group->alpha, 1);                   // the first step already ends a fade of 0 s
  EXPECT_EQ(world.SequenceCount(), 1u);

  fade->timeAll = 0.5f;
  r->gameObject()->SetActive(false);
  r->gameObject()->SetActive(true);  // the fade-in of the activation
  Frames(1, kDt);
  fade->FadeOut(false);  // both run to their ends
  Frames(2, kDt);
  EXPECT_GT(group->alpha, 0);
  Frames(3, kDt);
  EXPECT_EQ(group->alpha, 0);  // the fade-out started last and ends last
  fade->FadeIn();
  Frames(6, kDt);
  EXPECT_EQ(group->alpha, 1);
  fade->FadeOut(true);
  Frames(6, kDt);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(r->gameObject()->activeSelf());
}

TEST_F(UiEffects, ADamageCallDuringAFlashRestartsTheSharedClockAndBothRunsAdvanceIt) {
  Image* d = Img();
  auto* damage = d->gameObject()->AddComponent<DamageImageEffect>();
  damage->duration = 1;
  damage->myColor = Color::White();
  d->gameObject()->SetActive(true);
  Frames(1, kDt);
  damage->DamageEffect();
  Frames(3, kDt);
  EXPECT_FLOAT_EQ(damage->currentTime, 0.5f);
  damage->DamageEffect();
  EXPECT_FLOAT_EQ(damage->currentTime, 0.125f);  // back to 0, then one step of the new run
  Frames(1, kDt);
  EXPECT_FLOAT_EQ(damage->currentTime, 0.375f);  // two runs: two steps a frame
}

TEST_F(UiEffects, ScaledMembersStandStillAtTimeScaleZeroRealOnesGoOn) {
  Image* shakeImg = Img("Shaker");
  auto* shaker = shakeImg->gameObject()->AddComponent<UIShaker>();
  shaker->duration = 1;
  shaker->fromAngle = -20;
  shaker->toAngle = 20;
  shaker->startAutomaticly = true;
  Image* pulseImg = Img("Pulse");
  auto* pulse = pulseImg->gameObject()->AddComponent<UIPulsingEffect>();
  pulse->duration = 1;
  pulse->startAutomaticly = true;
  Image* expandImg = Img("Expand");
  auto* expand = expandImg->gameObject()->AddComponent<UIExpand>();
  expand->duration = 1;
  expand->toSize = Vec3(2);
  Image* alphaImg = Img("Alpha");
  alphaImg->gameObject()->AddComponent<AnimateImageAlpha>()->image = alphaImg;
  world.timeScale = 0;
  Frames(1, kDt);
  for (Image* i : {shakeImg, pulseImg, expandImg, alphaImg}) i->gameObject()->SetActive(true);
  Frames(1, kDt);
  const float angle = Angle(shakeImg->transform());
  const Vec3 pulseScale = pulseImg->transform()->localScale;
  const Vec3 expandScale = expandImg->transform()->localScale;
  const float alpha = alphaImg->color.a;
  Frames(1, kDt);
  EXPECT_NE(Angle(shakeImg->transform()), angle);
  EXPECT_NE(alphaImg->color.a, alpha);
  EXPECT_EQ(pulseImg->transform()->localScale, pulseScale);
  EXPECT_EQ(expandImg->transform()->localScale, expandScale);
  EXPECT_EQ(pulseScale, Vec3(1));  // the first step advanced by a frame time of 0
}

TEST_F(UiEffects, PausingAPulseOrAShakeKeepsTheScaleAndClearsTheRotation) {
  Image* img = Img();
  auto* pulse = img->gameObject()->AddComponent<UIPulsingEffect>();
  pulse->duration = 1;
  img->gameObject()->SetActive(true);
  img->transform()->SetLocalEulerAngles({0, 0, 30});
  IUiEffect* effect = pulse;
  effect->StartEffect();
  Frames(2, kDt);
  effect->PauseEffect();
  const float s = img->transform()->localScale.x;
  EXPECT_GT(s, 1);
  EXPECT_LT(s, 1.15f);
  EXPECT_EQ(img->transform()->localRotation, Quat(1, 0, 0, 0));
  Frames(4, kDt);
  EXPECT_EQ(img->transform()->localScale.x, s);

  // A new duration counts from the next half-pulse.
  pulse->ChangeDuration(0.5f, 0);
  effect->StartEffect();
  EXPECT_FLOAT_EQ(img->transform()->localScale.x, 1 + 0.15f * 0.5f);

  auto* shaker = img->gameObject()->AddComponent<UIShaker>();
  shaker->duration = 1;
  shaker->fromAngle = 40;
  shaker->StartEffect();
  Frames(1, kDt);
  EXPECT_NEAR(Angle(img->transform()), 40, 1e-3f);  // a quarter of 0.25 s: at fromAngle
  img->gameObject()->SetActive(false);              // deactivation pauses both
  EXPECT_EQ(img->transform()->localRotation, Quat(1, 0, 0, 0));
  EXPECT_FALSE(world.IsSequenceRunning(shaker->effectCorotine));
}

TEST_F(UiEffects, TheFlipbookCarriesItsSpriteIndexFromRunToRunAndNeedsSprites) {
  Image* img = Img();
  auto* book = img->gameObject()->AddComponent<UITextureAnimate>();
  for (int i = 0; i < 3; ++i) book->sprites.push_back(std::make_shared<Sprite>());
  book->image = img;
  book->duration = 5 * 0.125f;
  img->gameObject()->SetActive(true);
  EXPECT_EQ(img->sprite, book->sprites[0]);
  EXPECT_EQ(img->color, Color::White());
  Frames(4, kDt);
  EXPECT_EQ(img->sprite, book->sprites[1]);  // 0 1 2 0 1
  EXPECT_FLOAT_EQ(img->color.a, 1 - 0.5f / 0.625f);
  Frames(1, kDt);
  EXPECT_FALSE(img->gameObject()->activeSelf());
  img->gameObject()->SetActive(true);
  EXPECT_EQ(img->sprite, book->sprites[2]);

  Image* empty = Img("Empty");
  auto* none = empty->gameObject()->AddComponent<UITextureAnimate>();
  none->image = empty;
  empty->gameObject()->SetActive(true);
  EXPECT_EQ(Lines("error").size(), 1u);
  Frames(3, kDt);
  EXPECT_EQ(Lines("error").size(), 1u);
}

TEST_F(UiEffects, ASpriteWithNoFlashesOnlyFadesToClearAndStaysActive) {
  SceneObject* o = world.CreateObject("Sparkle");
  o->SetActive(false);
  auto* sprite = o->AddComponent<SpriteRenderer>();
  auto* flash = o->AddComponent<SpriteFlashDisappear>();
  flash->spriteRenderer = sprite;
  flash->flashesCount = 0;
  o->SetActive(true);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.75f);  // clock 0.125, blend by clock x 2
  Frames(3, kDt);
  EXPECT_EQ(sprite->color, Color::Clear());
  EXPECT_TRUE(o->activeSelf());
}

TEST_F(UiEffects, ExpandTakesItsRestScaleAnewAtEachActivation) {
  RectTransform* r = Element("Grow");
  r->gameObject()->SetActive(false);
  auto* expand = r->gameObject()->AddComponent<UIExpand>();
  expand->duration = 0.5f;
  expand->toSize = Vec3(2);
  r->gameObject()->SetActive(true);
  Frames(1, kDt);
  const Vec3 cut = r->transform()->localScale;
  EXPECT_EQ(cut, Vec3(1.5f));
  r->gameObject()->SetActive(false);
  r->gameObject()->SetActive(true);
  Frames(3, kDt);  // the grow ends at toSize, the shrink goes back to the new rest
  EXPECT_EQ(r->transform()->localScale, Vec3(2));
  Frames(4, kDt);
  EXPECT_EQ(r->transform()->localScale, cut);
}

TEST_F(UiEffects, AConstantSpinTurnsBySpeedTimesScaledTime) {
  RectTransform* r = Element("Spinner");
  auto* spin = r->gameObject()->AddComponent<UIRotateConstant>();
  spin->rectTransform = r;
  spin->speed = 80;
  Frames(8, kDt);  // the first frame is the Start's, then 7 Updates
  EXPECT_NEAR(Angle(r->transform()), 80, 1e-3f);

  auto* lost = world.CreateObject("Lost")->AddComponent<UIRotateConstant>();
  (void)lost;
  Frames(5, kDt);
  EXPECT_EQ(Lines("error").size(), 1u);  // reported once, not every frame
}

}  // namespace
}  // namespace denim
