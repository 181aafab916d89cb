#include "content/GameScene.h"

#include <string>

#include "audio/AudioManagerMain.h"
#include "components/MyObjectPool.h"
#include "content/CameraFlashes.h"
#include "content/DesignStages.h"
#include "content/EndPanels.h"
#include "content/GameArt.h"
#include "content/GameHud.h"
#include "content/KeyLightRig.h"
#include "content/Model3D.h"
#include "content/Pictures.h"
#include "content/SceneDressing.h"
#include "content/ScreenShotSetup.h"
#include "content/Sounds.h"
#include "content/UiBuild.h"
#include "game/CharcterHolder.h"
#include "game/ColoringShape_Manager.h"
#include "game/GameManager.h"
#include "game/JeansColor_Manager.h"
#include "game/LevelManager.h"
#include "game/SelectingShape_Manager.h"
#include "game/StageHolder.h"
#include "game/StartAreaHolder.h"
#include "platform/Camera.h"
#include "platform/Random.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "services/ScreenShareEndPanel.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
// Where the three places stand in the world, in a row along -x, 16 units apart so each
// camera sees only its own. The catwalk stands at the origin: the model's on-stage burst
// plays at a fixed world spot, (0, 0.75, 1), just in front of the catwalk camera.
constexpr Vec3 kCatwalk{0, 0, 0};
constexpr Vec3 kDesign{-16, 0, 0};
constexpr Vec3 kStartArea{-32, 0, 0};
// The catwalk camera, and where her walk ends (z of her hips): 1.6 units from the lens, so
// at the pose her jeans are over half the screen's height.
constexpr float kCatwalkPoseZ = 1.1f;
constexpr Vec3 kCatwalkCamera{0, 0.6f, -0.52f};
constexpr Vec3 kCatwalkLookAt{0, 0.49f, kCatwalkPoseZ};
constexpr int kAudiencePerRow = 5;

// The position is local to the parent, or a world position when there is no parent.
SceneObject* Make(const std::string& name, Transform* parent = nullptr, Vec3 at = {0, 0, 0}) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->transform()->localPosition = at;
  return o;
}

// A placement looking from `from` at `to`.
SceneObject* Placement(const std::string& name, Transform* parent, Vec3 from, Vec3 to) {
  // Both points are world positions even though the object has a parent, so callers add the
  // place's own origin. The position is set before LookAt, because the direction is taken from
  // where the object stands.
  SceneObject* o = Make(name, parent);
  o->transform()->SetPosition(from);
  o->transform()->LookAt(to);
  return o;
}

// A world sprite `width` units wide (its pixels per unit give its own size).
SpriteRenderer* WorldSprite(const std::string& name, Transform* parent, Vec3 at, float width,
                            SpritePtr sprite, int order) {
  SceneObject* o = Make(name, parent, at);
  // A sprite 256 pixels wide at 100 pixels per unit is 2.56 units wide by itself, so a wanted
  // width of 0.95 gives a scale of about 0.37. With no sprite or no width, 1 is used, which avoids
  // a division by zero. This must be read before the sprite is moved away below.
  const float own = sprite && sprite->Size().x > 0 ? sprite->Size().x / sprite->pixelsPerUnit : 1;
  o->transform()->localScale = Vec3(width / own);
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = std::move(sprite);
  r->sortingOrder = order;
  return r;
}

AudioSource* Source(const std::string& name, Transform* parent, const std::string& clip,
                    float volume = 1) {
  auto* s = Make(name, parent)->AddComponent<AudioSource>();
  s->clip = Sounds::Get(clip);
  s->volume = volume;
  s->name = name;
  return s;
}

// A world burst of confetti dots: the template of pool 0, played when the model goes on stage.
SceneObject* CatwalkBurst(Transform* parent) {
  // Used both as the pool's template and as the base of the model's sparkles, which override much
  // of it. A change here can show up in both.
  SceneObject* o = Make("CatwalkBurst", parent);
  auto* p = o->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->texture = GameArt::SoftDot()->texture;
  ParticleSettings& s = p->settings;
  s.duration = 0.3f;
  s.startLifetime = 1.4f;
  s.lifetimeSpread = 0.3f;
  s.startSpeed = 3.2f;
  s.speedSpread = 0.5f;
  s.startSize = 0.12f;
  s.endSizeFactor = 0.4f;
  s.startColor = ui::kSun;
  s.endColor = Color(1, 0.6f, 0.8f, 0);
  s.gravity = 3.5f;
  s.coneAngle = 60;
  s.bursts = {ParticleBurst{0, 60}};
  o->transform()->SetEulerAngles({-90, 0, 0});  // up
  return o;
}

// One bright white pop: a camera flash in the audience.
ParticleSystem* CameraFlash(Transform* parent) {
  auto* p = Make("CameraFlash", parent)->AddComponent<ParticleSystem>();
  p->playOnAwake = false;
  p->additive = true;
  p->texture = GameArt::SoftDot()->texture;
  // The two particles don't move, and as they are drawn additively they brighten each other. They
  // grow from 1.1 to 1.76 units while fading out in 0.18 seconds.
  ParticleSettings& s = p->settings;
  s.duration = 0.05f;
  s.startLifetime = 0.18f;
  s.startSpeed = 0;
  s.speedSpread = 0;
  s.startSize = 1.1f;
  s.endSizeFactor = 1.6f;
  s.endColor = Color(1, 1, 1, 0);
  s.bursts = {ParticleBurst{0, 2}};
  return p;
}

// Carries the managers between the builders. BuildDesignModel fills in the jeans renderer through
// it, which BuildGameScene reads afterwards.
struct Managers {
  LevelManager* level = nullptr;
  JeansColor_Manager* jeans = nullptr;
  SelectingShape_Manager* stickers = nullptr;
  ColoringShape_Manager* painting = nullptr;
};

// Makes the managers and links the three stage managers to the level. The level's camera, places
// and model are still unset on return and are filled in at the end of BuildGameScene.
Managers BuildManagers() {
  Make("GameManager")->AddComponent<GameManager>();
  SceneObject* stages = Make("StageManagers");
  Managers m;
  m.jeans = stages->AddComponent<JeansColor_Manager>();
  m.level = Make("LevelManager")->AddComponent<LevelManager>();
  m.level->jeansColor = m.jeans;
  m.stickers = stages->AddComponent<SelectingShape_Manager>();
  m.painting = stages->AddComponent<ColoringShape_Manager>();
  m.level->selectingShape = m.stickers;
  m.level->coloringShape = m.painting;
  m.level->avatarSkins = GameAvatarSkins();
  return m;
}

void BuildAudioManager() {
  SceneObject* root = Make("AudioManager");
  auto* audio = root->AddComponent<AudioManagerMain>();
  for (const char* name : {"pop", "win", "coin", "photo", "button", "nope"}) {
    audio->soundClips.push_back(SoundClips{Sounds::Get(name), name, 0.9f, nullptr});
  }
  audio->effectsSource = Source("Effects", root->transform(), "pop");
  AudioSource* music = Source("Music", root->transform(), "music", 0.45f);
  music->loop = true;
  // Started by the manager with the first frame, after the stored music switch had its say.
  music->playOnAwake = false;
  music->outputAudioMixerGroup = AudioOutput::MusicNormal;
  audio->musicSource = music;
}

void BuildPool() {
  SceneObject* o = Make("ObjectPool");
  auto* pool = o->AddComponent<MyObjectPool>();
  // The pool gets a function and not a finished object, so each call builds a new burst under the
  // parent it is given.
  pool->pools.push_back(Pool{0, [](Transform* parent) { return CatwalkBurst(parent); }, 3});
}

Camera* BuildCamera(Transform* startPlacement) {
  SceneObject* o = Make("Main Camera");
  // Takes over the placement's pose without becoming its child, so the camera can later move to
  // the other places freely.
  o->transform()->SetPosition(startPlacement->Position());
  o->transform()->SetRotation(startPlacement->Rotation());
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = 42;
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 80;
  cam->backgroundColor = Color::Hex(0xFBE9F0);
  return cam;
}

void BuildLight() {
  SceneObject* o = Make("Key Light");
  o->transform()->SetEulerAngles({40, 25, 0});
  o->AddComponent<Light>();
  o->AddComponent<KeyLightRig>();
}

// Builds the first place, with a model of its own apart from the one that is dressed. It hands
// back the camera placement through cameraStart, which BuildCamera needs next.
StartAreaHolder* BuildStartArea(Transform*& cameraStart) {
  SceneObject* area = Make("StartArea", nullptr, kStartArea);
  BuildStudioBackdrop(area->transform());
  ModelParts model = BuildModel(area->transform(), "StartModel");
  auto* holder = area->AddComponent<StartAreaHolder>();
  holder->modelBody = model.body;
  holder->modelJeans = model.jeans;
  // The thought bubble over her head: a cloud holding the wished jeans and sticker.
  SceneObject* bubble = Make("ThoughtBubble", area->transform(), {0.74f, 1.86f, -0.1f});
  // The camera looks along +z, so a smaller z is nearer. The dots lie just behind the cloud and
  // the jeans and sticker just in front, and the sorting orders 0, 1 and 2 agree with that.
  WorldSprite("Cloud", bubble->transform(), {0, 0, 0}, 0.95f, Pictures::Cloud(), 0);
  WorldSprite("CloudDotBig", bubble->transform(), {-0.40f, -0.24f, 0.01f}, 0.14f,
              Pictures::Circle(), 0);
  WorldSprite("CloudDotSmall", bubble->transform(), {-0.53f, -0.33f, 0.01f}, 0.08f,
              Pictures::Circle(), 0);
  holder->jeansColorSprites =
      WorldSprite("BubbleJeans", bubble->transform(), {-0.15f, 0.0f, -0.02f}, 0.3f,
                  Pictures::JeansSilhouette(), 1);
  holder->denimSprite = WorldSprite("BubbleSticker", bubble->transform(), {0.2f, 0.02f, -0.02f},
                                    0.26f, Pictures::Sticker(0), 2);
  for (int i = 0; i < Pictures::kStickerCount; ++i) {
    // Pushed in id order, so the wished sticker's id can be used as the index.
    holder->denimSprites.push_back(Pictures::Sticker(i));
  }
  // The view is shifted 0.32 to the side, between the model at 0 and the bubble at 0.74, so that
  // both fit in the picture.
  cameraStart = Placement("StartCamPos", area->transform(), kStartArea + Vec3(0.32f, 1.22f, -4.5f),
                          kStartArea + Vec3(0.32f, 1.08f, 0))
                    ->transform();
  return holder;
}

CharcterHolder* BuildDesignModel(Managers& m, Transform*& inGameCamPos) {
  // Turned round: the brush paints along -z, so here the camera looks along -z at the model,
  // who faces it (+z), with the backdrop behind her.
  SceneObject* place = Make("DesignPosition", nullptr, kDesign);
  place->transform()->SetEulerAngles({0, 180, 0});
  BuildStudioBackdrop(place->transform());
  ModelParts model = BuildModel(nullptr, "Model");
  model.root->transform()->SetPosition(kDesign);
  model.root->transform()->SetEulerAngles({0, 180, 0});
  auto* holder = model.root->AddComponent<CharcterHolder>();
  holder->animator = model.animator;
  holder->bodyRendrer = model.body;
  m.jeans->jeansRenderer = model.jeans;
  // Sparkles that show when she goes on stage.
  SceneObject* sparkles = CatwalkBurst(model.root->transform());
  sparkles->name = "CatwalkSparkles";
  sparkles->transform()->localPosition = {0, 1.0f, 0};
  auto* p = sparkles->GetComponent<ParticleSystem>();
  p->playOnAwake = true;
  p->settings.loop = true;
  p->settings.duration = 1;
  p->settings.bursts.clear();
  p->settings.startColor = Color::White();
  p->settings.gravity = 0.4f;
  p->settings.startSpeed = 0.6f;
  p->settings.coneAngle = 180;
  // Fine glints: at the pose she is close to the lens, and they must not hide the design.
  p->settings.startSize = 0.035f;
  p->settings.rateOverTime = 14;
  p->settings.shapeRadius = 0.5f;
  sparkles->SetActive(false);
  holder->objectsToctivate.push_back(sparkles);
  inGameCamPos = Placement("InGameCamPos", place->transform(), kDesign + Vec3(0, 0.78f, 2.3f),
                           kDesign + Vec3(0, 0.66f, 0))
                     ->transform();
  return holder;
}

StageHolder* BuildCatwalkStage() {
  SceneObject* stage = Make("CatwalkStage", nullptr, kCatwalk);
  auto* holder = stage->AddComponent<StageHolder>();
  BuildRunway(stage->transform());
  for (int side = -1; side <= 1; side += 2) {
    for (int row = 0; row < 2; ++row) {
      const float x = static_cast<float>(side) * (row == 0 ? Runway::kRow1X : Runway::kRow2X);
      for (int i = 0; i < kAudiencePerRow; ++i) {
        // Drawn as the scene is built, as ever, so a seed's later draws (its wish among them)
        // stay where they were; the dressing's random pickers draw its looks again as the
        // stage first shows.
        const Color c = AudienceColour(Random::Range(0, kAudienceColours));
        SceneObject* fan = BuildAudienceFigure(stage->transform(), c);
        fan->transform()->localPosition = {x, 0, 0.6f + 1.6f * static_cast<float>(i)};
        fan->transform()->SetLocalEulerAngles({0, side < 0 ? 90.0f : -90.0f, 0});
        holder->charctersArray.push_back(fan->transform());
      }
    }
  }
  // The camera waits low and close at the near end of the runway: she walks in whole, and
  // where her walk ends her jeans fill the frame from waist to shoes, front on.
  holder->cameraPos = Placement("CatwalkCamPos", stage->transform(), kCatwalk + kCatwalkCamera,
                                kCatwalk + kCatwalkLookAt)
                          ->transform();
  holder->modelStartPos =
      Make("ModelStartPos", stage->transform(), {0, 0, kCatwalkPoseZ + Model3D::kWalkDistance})
          ->transform();
  holder->cameraShutterSound = Source("CameraShutter", stage->transform(), "shutter");
  auto* flashes = stage->AddComponent<CameraFlashes>();
  flashes->shutter = holder->cameraShutterSound;
  flashes->spots = holder->charctersArray;
  flashes->flash = CameraFlash(stage->transform());
  stage->SetActive(false);  // shown by the catwalk sequence
  return holder;
}
}  // namespace

// Builds the skins on the first call and returns the same shared object from then on. A place in
// avatarDatas is the body variant's number, and a place in jeansColors is the jeans colour id.
AvatarSkinsPtr GameAvatarSkins() {
  static AvatarSkinsPtr skins = [] {
    auto s = std::make_shared<AvatarSkins>();
    for (int i = 0; i < BodyVariantCount(); ++i) {
      s->avatarDatas.push_back(AvatarData{AvatarPortrait(i), BodyMaterial(i)});
    }
    for (int i = 0; i < JeansColourCount(); ++i) {
      s->jeansColors.push_back(JeansColors{JeansSwatch(i), JeansMaterial(i)});
    }
    return AvatarSkinsPtr(s);
  }();
  return skins;
}

void BuildGameScene() {
  BuildAudioManager();
  BuildServiceManagers();
  Managers m = BuildManagers();
  std::vector<Color> swatches;
  // Runs over the same ids as jeansColors in GameAvatarSkins, so button i in the chooser stands
  // for jeans colour i.
  for (int i = 0; i < JeansColourCount(); ++i) swatches.push_back(JeansSwatch(i));
  HudParts hud = BuildHud(swatches);
  BuildLight();
  Transform* cameraStart = nullptr;
  StartAreaHolder* startArea = BuildStartArea(cameraStart);
  // Comes after BuildStartArea, which sets cameraStart.
  Camera* camera = BuildCamera(cameraStart);
  Transform* inGameCamPos = nullptr;
  CharcterHolder* model = BuildDesignModel(m, inGameCamPos);
  BuildScreenCapture(camera, model->transform());
  StageHolder* stage = BuildCatwalkStage();
  BuildPool();
  SkinnedMeshRenderer* jeans = m.jeans->jeansRenderer.Get();
  // The renderer read above and the camera are passed by reference, so both must exist by now.
  DesignStageParts design =
      BuildDesignStages(*m.stickers, *m.painting, *jeans, *camera, kDesign + Vec3(0, 0.70f, 0.09f));
  // Every new decal becomes a paint target.
  design.decals->onDecalObjectCreated = [](SceneObject* decal) {
    // Looks the level up when a decal is made, so the callback holds no pointer of its own.
    LevelManager::instance->AddToDecalList(decal);
  };

  LevelManager* level = m.level;
  level->mainCamera = camera;
  level->inGameCamPos = inGameCamPos;
  level->startArea = startArea->gameObject();
  level->startAreaHolder = startArea;
  level->charcterHolder = model;
  level->stageHolder = stage;
  level->screenShareEndPanel =
      hud.uiManager->screenShareEndPanel->GetComponent<ScreenShareEndPanel>();
  level->catWalkSound = Source("CatwalkSound", level->transform(), "catwalk", 0.8f);

  // The reference image's jeans take the wished colour as the level starts.
  Ref<Image> wishJeans(hud.wishJeans);
  hud.startButton->GetComponent<Button>()->onClick.AddListener([wishJeans] {
    LevelManager& l = *LevelManager::instance;
    const AvatarSkins& skins = *l.avatarSkins;
    // An id outside the list leaves the jeans in the colour they have. With five colours, for
    // example, -1 and 5 both stop here.
    if (l.rightJeansColor < 0 || l.rightJeansColor >= static_cast<int>(skins.jeansColors.size())) {
      return;
    }
    wishJeans->color = skins.jeansColors[static_cast<size_t>(l.rightJeansColor)].JeansColor;
  });
  // Comes last because it works on the finished HUD, level and camera.
  DressScene(hud, level, camera);
}

}  // namespace denim
