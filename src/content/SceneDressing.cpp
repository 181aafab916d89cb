#include "content/SceneDressing.h"

#include <functional>
#include <string>
#include <vector>

#include "audio/CameraShake.h"
#include "components/AnimateImageAlpha.h"
#include "components/BillBoard.h"
#include "components/CameraDepthEnable.h"
#include "components/CameraFollow.h"
#include "components/CanvasGroubAlphaAnim.h"
#include "components/DamageImageEffect.h"
#include "components/FloatBoat.h"
#include "components/LerpMatColor.h"
#include "components/RandomAnimatorController.h"
#include "components/RandomMaterial.h"
#include "components/RandomMesh.h"
#include "components/RandomSprite.h"
#include "components/ScreenEdgeColliders.h"
#include "components/TextureOfssetAnim.h"
#include "components/UIExpand.h"
#include "components/UIPulsingEffect.h"
#include "components/UIRotateConstant.h"
#include "components/UIRotateScale.h"
#include "components/UITextureAnimate.h"
#include "content/CameraFlashes.h"
#include "content/EdgeConfetti.h"
#include "content/GameArt.h"
#include "content/GameHud.h"
#include "content/GuidanceBuild.h"
#include "content/Model3D.h"
#include "content/Pictures.h"
#include "content/UiBuild.h"
#include "game/CharcterHolder.h"
#include "game/GameManager.h"
#include "game/JeansColor_Manager.h"
#include "game/LevelManager.h"
#include "game/StageHolder.h"
#include "guidance/FirstLevelTutorial.h"
#include "guidance/HintAnimateCanvas.h"
#include "guidance/SecondHintImage.h"
#include "guidance/SwipeHintImage.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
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
// The follow spot's height over the runway as she starts: her hips bob a few centimetres and
// it bobs with them, softened, so it never sinks into the floor.
constexpr float kSpotHeight = 0.035f;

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

// Calls `then` each time its object shows, `after` seconds (game clock) later: how a binding
// follows a panel or a moment of the level without a hook in the game's code.
class WhenShown : public Component {
 public:
  float after = 0;
  std::function<void()> then;

  void OnEnable() override {
    if (after <= 0) {
      if (then) then();
      return;
    }
    StartSequence(Later());
  }

 private:
  Sequence Later() {
    co_await Seconds{after};
    if (then) then();
  }
};

WhenShown* OnShow(SceneObject* o, std::function<void()> then, float after = 0) {
  auto* hook = o->AddComponent<WhenShown>();
  hook->after = after;
  hook->then = std::move(then);
  return hook;
}

// A picture that takes no touch.
Image* Decor(const std::string& name, Transform* parent, ui::Place place, SpritePtr sprite,
             Color color = Color::White()) {
  Image* img = ui::MakeImage(name, parent, place, std::move(sprite), color);
  img->raycastTarget = false;
  return img;
}

// Moves every other child of `parent` after `o`, in their order: `o` draws behind them.
void ToBack(Transform* parent, SceneObject* o) {
  const std::vector<Transform*> children = parent->Children();
  for (Transform* c : children) {
    if (c != o->transform()) c->SetAsLastSibling();
  }
}

Transform* Descendant(Transform* t, const std::string& name) {
  for (Transform* c : t->Children()) {
    if (c->gameObject()->name == name) return c;
    if (Transform* d = Descendant(c, name)) return d;
  }
  return nullptr;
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

FirstLevelTutorial* WireTutorial(const HudParts& hud, LevelManager* level, Transform* jeans) {
  if (!hud.canvas || !hud.uiManager || !level || !jeans) {
    Log::Error("scene dressing: no HUD, level or jeans; no tutorial");
    return nullptr;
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
  return tutorial;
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

void DressWinPanel() {
  SceneObject* card = Named("WinCard");
  SceneObject* ring = Named("WinRing");
  if (!card || !ring) return;
  Transform* c = card->transform();
  const Vec2 top{0.5f, 1};
  const Vec2 at = ring->GetComponent<RectTransform>()->anchoredPosition;
  // Behind the ring, back to front: slow rays, a glow that swells once, a twinkle flipbook.
  // The glow's and the twinkle's gold is in their pictures: both effects write white.
  Image* rays =
      Decor("WinRays", c, {top, at, {640, 640}}, GameArt::Rays(), Color(1, 0.85f, 0.4f, 0.6f));
  auto* spin = rays->gameObject()->AddComponent<UIRotateConstant>();
  spin->rectTransform = rays->GetComponent<RectTransform>();
  spin->speed = 24;
  Image* glow = Decor("WinGlow", c, {top, at, {620, 620}}, GameArt::Glow(), Color::Clear());
  auto* swell = glow->gameObject()->AddComponent<AnimateImageAlpha>();
  swell->timeTo = 0.45f;
  swell->image = glow;
  Image* twinkle = Decor("WinTwinkle", c, {top, at, {520, 520}}, GameArt::Twinkle(0));
  auto* flipbook = twinkle->gameObject()->AddComponent<UITextureAnimate>();
  for (int i = 0; i < GameArt::kTwinkleFrames; ++i)
    flipbook->sprites.push_back(GameArt::Twinkle(i));
  flipbook->duration = 1.5f;
  flipbook->image = twinkle;
  for (Image* back : {twinkle, glow, rays}) ToBack(c, back->gameObject());
}

void DressSharePanel() {
  SceneObject* mat = Named("PhotoMat");
  SceneObject* finalUi = Named("FinalUI");
  if (!mat || !finalUi) return;
  // The photo lands with a gold flash of its mat.
  auto* flash = mat->AddComponent<DamageImageEffect>();
  flash->duration = 0.25f;
  flash->myimage = mat->GetComponent<Image>();
  flash->colorTranspaarent = flash->myimage->color;
  flash->myColor = Color::Hex(0xFF5A6E);
  flash->colorTranspaarent2 = flash->myimage->color;
  flash->myColor2 = ui::kSun;
  Ref<DamageImageEffect> gold(flash);
  OnShow(finalUi, [gold] { gold->GoldEffect(); });
}

// Confetti from the win panel's ring, bouncing off the screen's edges.
void DressConfetti(Camera* camera) {
  SceneObject* panel = Named("WinPanel");
  SceneObject* ring = Named("WinRing");
  if (!panel || !ring || !camera) return;
  SceneObject* edges = World::Current().CreateObject("ScreenEdges", camera->transform());
  auto* screen = edges->AddComponent<ScreenEdgeColliders>();
  // The ring's place on the panel: the card's centre is 40 up, the ring 430 below its top.
  RectTransform* area =
      ui::Element("WinConfetti", panel->transform(), {{0.5f, 0.5f}, {0, 40 + 600 - 430}, {10, 10}});
  auto* confetti = area->gameObject()->AddComponent<EdgeConfetti>();
  confetti->screenEdges = screen;
  const Color colours[] = {ui::kAccent, ui::kMint, ui::kSun, ui::kLavender, Color::Hex(0x8EC5FF)};
  for (int i = 0; i < 28; ++i) {
    Image* piece = Decor("ConfettiPiece", area->transform(), {{0.5f, 0.5f}, {0, 0}, {26, 40}},
                         Pictures::RoundedRect(), colours[i % 5]);
    piece->gameObject()->SetActive(false);
    confetti->pieces.emplace_back(piece);
  }
}

// The first level's wish card blinks, with a hand on it, as the level starts.
void DressWishCard(const HudParts& hud, FirstLevelTutorial* tutorial) {
  SceneObject* card = Named("ReferenceImage");
  if (!card || !hud.startButton) return;
  RectTransform* hint =
      ui::Element("WishCardHint", card->transform(), {{0.5f, 0.5f}, {0, 0}, {214, 214}});
  auto* group = hint->gameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  // The first child is the hand: the blink puts it back at its rest, (25, -50).
  Decor("WishCardHintHand", hint->transform(), {{0.5f, 0.5f}, {25, -50}, {96, 120}},
        Pictures::Hand());
  const float k = 10;
  const ui::Place bars[] = {{{0.5f, 1}, {0, -k / 2}, {214, k}},
                            {{0.5f, 0}, {0, k / 2}, {214, k}},
                            {{0, 0.5f}, {k / 2, 0}, {k, 214}},
                            {{1, 0.5f}, {-k / 2, 0}, {k, 214}}};
  for (const ui::Place& bar : bars)
    Decor("WishCardHintFrame", hint->transform(), bar, nullptr, ui::kAccent);
  auto* blink = hint->gameObject()->AddComponent<HintAnimateCanvas>();
  blink->canvasGroup = group;
  // Started by the start press, not at each activation: the HUD hides and shows again for the
  // photo, and the hint must not blink again then.
  group->alpha = 0;
  const int first = tutorial ? tutorial->tutorialLevel : 1;
  Ref<HintAnimateCanvas> hintRef(blink);
  hud.startButton->GetComponent<Button>()->onClick.AddListener([hintRef, first] {
    const GameManager* game = GameManager::instance.Get();
    if (game && game->currentLevel == first) hintRef->StartAnimation();
  });
}

// Each fan: a random colour, shape, cheer and sign, bobbing on the spot.
void DressFan(Transform* fan) {
  SceneObject* o = fan->gameObject();
  auto* colour = o->AddComponent<RandomMaterial>();
  for (int i = 0; i < kAudienceColours; ++i)
    colour->materials.push_back(AudienceMaterial(AudienceColour(i)));
  auto* shape = o->AddComponent<RandomMesh>();
  for (int i = 0; i < kAudienceShapes; ++i) shape->meshes.push_back(AudienceMeshVariant(i));
  // The sign is held over the head; its face turns to the camera, its holder cheers.
  SceneObject* sign = World::Current().CreateObject("Sign", fan);
  sign->transform()->localPosition = {0, 1.75f, 0};
  SceneObject* face = World::Current().CreateObject("SignFace", sign->transform());
  face->transform()->localScale = Vec3(0.3f / 1.28f);
  auto* picture = face->AddComponent<SpriteRenderer>();
  picture->sprite = Pictures::Burst(0);
  face->AddComponent<BillBoard>();
  auto* signs = face->AddComponent<RandomSprite>();
  for (int i = 0; i < Pictures::kBurstCount; ++i) signs->images.push_back(Pictures::Burst(i));
  signs->image = picture;
  auto* animator = o->AddComponent<Animator>();
  auto* cheer = o->AddComponent<RandomAnimatorController>();
  cheer->runtimeAnimatorControllers = AudienceCheerClips();
  animator->clip = cheer->runtimeAnimatorControllers.front();
  auto* body = o->AddComponent<Rigidbody>();
  auto* bob = o->AddComponent<FloatBoat>();
  bob->rg = body;
  bob->waterLevel = 0.03f;  // a stiff float a few centimetres deep: small hops on the spot
  bob->floatHeight = 0.05f;
  bob->bounceDamp = 0.5f;
  bob->randomRange = {-1, 1};
}

// The runway's edge strips run with lights towards the camera; the arch lights up as the
// stage shows.
void DressRunwayLights(StageHolder* stage) {
  Transform* runway = Descendant(stage->transform(), "Runway");
  if (!runway) {
    Log::Error("scene dressing: the catwalk has no runway; no running lights");
    return;
  }
  auto lights = std::make_shared<Material>();
  lights->name = "RunningLights";
  lights->mainTexture = GameArt::RunningLights();
  lights->mainTextureScale = {1, 14};
  lights->lit = false;
  for (Transform* part : runway->Children()) {
    SceneObject* o = part->gameObject();
    auto* r = o->GetComponent<MeshRenderer>();
    if (!r) continue;
    if (o->name == "EdgeStrip") {
      r->material = lights;
      auto* run = o->AddComponent<TextureOfssetAnim>();
      run->meshRenderer = r;
      run->speed = {0, 1.5f};
    } else if (o->name.rfind("Arch", 0) == 0) {
      o->AddComponent<LerpMatColor>();
    }
  }
}

// A pool of light on the runway that follows her down it: x at once, height and depth glide.
// (The catwalk camera itself stays fixed: it frames her walk-in whole and her pose waist-down,
// and its flash shake returns it to that place.)
void DressFollowSpot(LevelManager* level, Camera* camera) {
  CharcterHolder* model = level ? level->charcterHolder.Get() : nullptr;
  StageHolder* stage = level ? level->stageHolder.Get() : nullptr;
  Transform* hips = model ? Descendant(model->transform(), "Hips") : nullptr;
  if (!hips || !stage || !camera) {
    Log::Error("scene dressing: no model hips, stage or camera; no follow spot");
    return;
  }
  // The camera keeps a depth texture for the effects that read one.
  auto* depth = camera->gameObject()->AddComponent<CameraDepthEnable>();
  depth->mainCamera = camera;
  depth->depthTextureMode = kDepth;

  SceneObject* spot = World::Current().CreateObject("FollowSpot", stage->transform());
  // Flat on the floor where she comes out, until it follows her.
  spot->transform()->SetPosition(stage->modelStartPos->Position() + Vec3(0, kSpotHeight, 0));
  spot->transform()->SetLocalEulerAngles({90, 0, 0});
  // Narrow: close to the lens at her pose, a wide pool would be costly blended fill.
  spot->transform()->localScale = Vec3(0.9f / 0.64f);  // the soft dot is 64 px at 100 px a unit
  auto* light = spot->AddComponent<SpriteRenderer>();
  light->sprite = GameArt::SoftDot();
  light->color = Color(1, 0.55f, 0.75f, 0.55f);
  auto* follow = spot->AddComponent<CameraFollow>();
  follow->SmoothTime = 0.25f;
  // Shown with her sparkles as she goes on stage; a frame on she stands at the runway's end.
  SceneObject* cue = World::Current().CreateObject("FollowSpotCue", model->transform());
  cue->SetActive(false);
  Ref<CameraFollow> followRef(follow);
  Ref<Transform> target(hips);
  OnShow(
      cue,
      [followRef, target] {
        const Vec3 at = target->Position();
        followRef->transform()->SetPosition({at.x, kSpotHeight, at.z});
        followRef->SetTarget(target.Get());
      },
      0.05f);
  model->objectsToctivate.push_back(cue);
}

void DressScene(const HudParts& hud, LevelManager* level, Camera* camera) {
  DressHud(hud);
  DressStartArea(hud);
  Transform* jeans = nullptr;
  if (level && level->jeansColor && level->jeansColor->jeansRenderer) {
    jeans = level->jeansColor->jeansRenderer->transform();
  }
  FirstLevelTutorial* tutorial = WireTutorial(hud, level, jeans);
  DressWishCard(hud, tutorial);
  DressWinPanel();
  DressSharePanel();
  DressConfetti(camera);
  StageHolder* stage = level ? level->stageHolder.Get() : nullptr;
  DressCatwalk(stage, camera);
  if (stage) {
    for (const Ref<Transform>& fan : stage->charctersArray) DressFan(fan.Get());
    DressRunwayLights(stage);
  }
  DressFollowSpot(level, camera);
}

}  // namespace denim
