#include "content/SceneDressing.h"

#include <string>

#include "audio/CameraShake.h"
#include "components/CanvasGroubAlphaAnim.h"
#include "components/UIExpand.h"
#include "components/UIPulsingEffect.h"
#include "components/UIRotateScale.h"
#include "content/CameraFlashes.h"
#include "content/GameHud.h"
#include "content/GuidanceBuild.h"
#include "content/UiBuild.h"
#include "game/JeansColor_Manager.h"
#include "game/LevelManager.h"
#include "game/StageHolder.h"
#include "guidance/FirstLevelTutorial.h"
#include "guidance/SecondHintImage.h"
#include "guidance/SwipeHintImage.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
// The second hand's holder, anchored on the in-game holder's centre: its track (-175..175,
// -500 below the holder) then runs across her shins at the start area, above "Tap to start".
constexpr Vec2 kSecondHandAt{-180, -20};
// Where a new sticker preview sits under the jeans (the front of her left thigh), and where
// the tutorial's hand drags it: down and in along the thigh.
constexpr Vec3 kPreviewAt{0.085f, 0.70f, -0.09f};
constexpr Vec3 kDragTo{0.03f, 0.54f, -0.09f};

SceneObject* Named(const std::string& name) {
  SceneObject* o = World::Current().Find(name, true);
  if (!o) Log::Error("scene dressing: no " + name + " in the scene; left undressed");
  return o;
}

// Puts the pivot at the centre without moving the element, so a scale grows from the middle.
void Recentre(SceneObject* o) {
  auto* rect = o->GetComponent<RectTransform>();
  if (!rect || rect->anchorMin != rect->anchorMax) return;
  rect->anchoredPosition += (Vec2(0.5f) - rect->pivot) * rect->sizeDelta;
  rect->pivot = {0.5f, 0.5f};
}

// An endless gentle pulse while it shows.
void Pulse(SceneObject* o) {
  if (!o) return;
  Recentre(o);
  auto* pulse = o->AddComponent<UIPulsingEffect>();
  pulse->duration = 0.9f;
  pulse->delay = 0.5f;
  pulse->scaleMultiplier = 1.08f;
  pulse->startAutomaticly = true;
}

// Spins in as it shows. 1.2 s turns it through about one whole turn, so it lands upright.
void SpinIn(SceneObject* o) {
  if (!o) return;
  auto* spin = o->AddComponent<UIRotateScale>();
  spin->duration = 1.2f;
  spin->image = o->GetComponent<Image>();
}

// Fades in from clear each time it shows.
void FadeIn(SceneObject* o) {
  if (!o) return;
  auto* group = o->GetComponent<CanvasGroup>();
  if (!group) group = o->AddComponent<CanvasGroup>();
  auto* fade = o->AddComponent<CanvasGroubAlphaAnim>();
  fade->timeAll = 0.35f;
  fade->canvasGroup = group;
}

// Grows a little and back, again and again, while it shows.
void GrowAndShrink(SceneObject* o) {
  if (!o) return;
  Recentre(o);
  auto* grow = o->AddComponent<UIExpand>();
  grow->duration = 0.45f;
  grow->delay = 0.7f;
  grow->toSize = {1.1f, 1.1f, 1};
}

Transform* Marker(const std::string& name, Transform* parent, Vec3 at) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->transform()->localPosition = at;
  return o->transform();
}
}  // namespace

void DressHud(const HudParts&) {
  Pulse(Named("NextButton"));
  SpinIn(Named("CoinIcon"));
  FadeIn(Named("ShareEndPanel"));
  FadeIn(Named("WinPanel"));
  FadeIn(Named("LevelSelectionHolder"));
  FadeIn(Named("SettingsButtonsHolder"));
  GrowAndShrink(Named("PhotoButton"));
}

void DressStartArea(const HudParts& hud) {
  UIManager* ui = hud.uiManager;
  if (!ui || !ui->secondHandHolder || !hud.startButton) {
    Log::Error("scene dressing: no second hand holder or start control; no second hand");
    return;
  }
  SceneObject* holder = ui->secondHandHolder.Get();
  // On inside the hidden holder: it swings each time the holder shows.
  BuildSecondHand(holder->transform())->gameObject()->SetActive(true);
  ui->ShowSecondHandHolder(kSecondHandAt);
  Ref<SceneObject> held(holder);
  hud.startButton->GetComponent<Button>()->onClick.AddListener([held] { held->SetActive(false); });
}

void WireTutorial(const HudParts& hud, LevelManager* level, Transform* jeans) {
  if (!hud.canvas || !hud.uiManager || !level || !jeans) {
    Log::Error("scene dressing: no HUD, level or jeans; no tutorial");
    return;
  }
  // Last on the HUD, so the hand draws over every control; it never takes a touch.
  SwipeHintImage* hand = BuildHintHand(hud.canvas->transform());
  auto* tutorial = hand->gameObject()->AddComponent<FirstLevelTutorial>();
  tutorial->hand = hand;
  tutorial->level = level;
  tutorial->stickers = level->selectingShape;
  tutorial->hud = hud.uiManager;
  tutorial->dragFrom = Marker("TutorialDragFrom", jeans, kPreviewAt);
  tutorial->dragTo = Marker("TutorialDragTo", jeans, kDragTo);
  tutorial->paintSpot = tutorial->dragFrom;
}

void DressCatwalk(StageHolder* stage, Camera* camera) {
  if (!stage || !camera) {
    Log::Error("scene dressing: no catwalk stage or camera; the catwalk stays plain");
    return;
  }
  // The stage stands at the world origin; its camera looks along +z from low at z = -0.5,
  // the arch stands at z = 9.5. Lights flank the arch, balloons float over the audience rows
  // and sparkles hang by the arch's top, all clear of her path and of the HUD.
  Transform* t = stage->transform();
  BuildStageLight(t, {-1.45f, 0, 8.6f}, ui::kAccent, 40);
  BuildStageLight(t, {1.45f, 0, 8.6f}, ui::kMint, -40);
  BuildBalloon(t, {-1.85f, 2.2f, 5.6f}, Color::Hex(0xFFB3C8));
  BuildBalloon(t, {-1.7f, 2.6f, 8.0f}, Color::Hex(0xB9A7F2));
  BuildBalloon(t, {1.9f, 2.3f, 6.0f}, Color::Hex(0xA8E6CF));
  BuildBalloon(t, {1.7f, 2.7f, 8.3f}, Color::Hex(0xFFD98E));
  BuildSparkle(t, {-0.8f, 2.95f, 9.2f}, 0.3f);
  BuildSparkle(t, {0.9f, 2.8f, 9.2f}, 0.25f);
  BuildSparkle(t, {0.1f, 3.2f, 9.3f}, 0.2f);

  CameraShake* shake = AddCameraShake(camera);
  shake->shakeTime = 0.2f;  // a jolt with the click, not a quake
  shake->shakeMagnetude = 0.012f;
  auto* flashes = stage->GetComponent<CameraFlashes>();
  if (!flashes) {
    Log::Error("scene dressing: the catwalk has no camera flashes; no shake");
    return;
  }
  Ref<CameraShake> shaker(shake);
  flashes->onFlash = [shaker] { shaker->ShakeIt(); };
}

void DressScene(const HudParts& hud, LevelManager* level, Camera* camera) {
  DressHud(hud);
  DressStartArea(hud);
  Transform* jeans = nullptr;
  if (level && level->jeansColor && level->jeansColor->jeansRenderer) {
    jeans = level->jeansColor->jeansRenderer->transform();
  }
  WireTutorial(hud, level, jeans);
  DressCatwalk(level ? level->stageHolder.Get() : nullptr, camera);
}

}  // namespace denim
