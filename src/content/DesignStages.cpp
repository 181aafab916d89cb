/*
 * Builds the objects of both design stages in code and hands them to the stage managers through
 * their fields. The sticker side gets a preview template and two lists in sticker id order, plus a
 * decal system under the jeans. The painting side gets one brush object that carries its tip,
 * stick, spray and sound. The tip, the spray and the painting settings start from the same palette
 * entry, so what the player sees matches what is painted.
 */
#include "content/DesignStages.h"

#include <string>

#include "content/GameArt.h"
#include "content/Pictures.h"
#include "content/Sounds.h"
#include "game/CameraRig.h"
#include "game/ColoringShape_Manager.h"
#include "game/SelectingShape_Manager.h"
#include "platform/Camera.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

namespace {
// The preview's box reaches this far through the cloth, so it still finds the thigh's near
// faces when the model was flipped after the preview's rotation was set.
constexpr float kPreviewDepth = 0.5f;

// `at` is relative to `parent`, so a part moves along with whatever holds it.
SceneObject* Make(const std::string& name, Transform* parent, Vec3 at = {0, 0, 0}) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->transform()->localPosition = at;
  return o;
}

MeshRenderer* Part(const std::string& name, Transform* parent, MeshPtr mesh, Color color, Vec3 at) {
  auto* r = Make(name, parent, at)->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  // A material of its own for each part: recolouring the brush tip must not tint the ferrule or
  // the handle.
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  r->material = std::move(m);
  return r;
}

// A fine mist from the tip into the cloth; played once dabs may land.
ParticleSystem* Spray(Transform* brush) {
  SceneObject* o = Make("BrushSpray", brush);
  o->transform()->SetLocalEulerAngles({0, 180, 0});  // along -z, into the jeans
  auto* p = o->AddComponent<ParticleSystem>();
  // Kept silent on activation, because the brush appears before paint may land.
  p->playOnAwake = false;
  p->texture = GameArt::SoftDot()->texture;
  ParticleSettings& s = p->settings;
  s.loop = true;
  s.duration = 1;
  // 70 a second, each living about 0.28 seconds, keeps roughly 20 specks in the air.
  s.rateOverTime = 70;
  s.startLifetime = 0.28f;
  s.lifetimeSpread = 0.3f;
  s.startSpeed = 0.55f;
  s.speedSpread = 0.4f;
  s.startSize = 0.014f;
  s.endSizeFactor = 2.2f;
  s.startColor = DesignStages::PaintColor(0);
  // Alpha 0 at the end, so the specks fade out and don't vanish at full strength.
  s.endColor = Color(1, 1, 1, 0);
  s.coneAngle = 22;
  s.shapeRadius = 0.004f;
  return p;
}
}  // namespace

namespace DesignStages {
Color PaintColor(int i) {
  static const Color colors[kPaintColorCount] = {
      Color::Hex(0xFF4F8B), Color::Hex(0xFF9F43), Color::Hex(0xFFD93D), Color::Hex(0x4CD58A),
      Color::Hex(0x2EC4E6), Color::Hex(0x5B7CFF), Color::Hex(0xA66BFF), Color::Hex(0xFFFFFF)};
  // The second modulo brings negative indexes into range, since C++ keeps the sign of the
  // remainder: -1 gives -1, then 7, the last colour. An index of 9 wraps to 1.
  return colors[((i % kPaintColorCount) + kPaintColorCount) % kPaintColorCount];
}
}  // namespace DesignStages

Template StickerPreviewTemplate() {
  // Builds a new preview at each call. The half turn sits on the inner object, so the stage can
  // set the preview's rotation without overwriting it.
  return [](Transform* parent) {
    SceneObject* preview = Make("StickerPreview", parent, DesignStages::kPreviewAt);
    // The projector casts along its -z; the preview's own +z looks into the model.
    SceneObject* lens = Make("Projector", preview->transform());
    lens->transform()->SetLocalEulerAngles({0, 180, 0});
    auto* projector = lens->AddComponent<DecalProjector>();
    // The same width and height as the lasting decal in StickerDecalTypes, so the sticker does not
    // change size when it is placed.
    projector->size = {DesignStages::kStickerSize, DesignStages::kStickerSize, kPreviewDepth};
    return preview;
  };
}

std::vector<DecalType> StickerDecalTypes() {
  std::vector<DecalType> types;
  // The position in the list is the sticker id, so the order here must stay that of Pictures.
  for (int id = 0; id < Pictures::kStickerCount; ++id) {
    DecalType t;
    t.name = std::string("Sticker ") + Pictures::StickerName(id);
    t.picture = Pictures::Sticker(id)->texture;
    t.size = {DesignStages::kStickerSize, DesignStages::kStickerSize};
    types.push_back(std::move(t));
  }
  return types;
}

DesignStageParts BuildDesignStages(SelectingShape_Manager& stickers,
                                   ColoringShape_Manager& painting, SkinnedMeshRenderer& jeans,
                                   Camera& camera, Vec3 modelFront) {
  DesignStageParts parts;
  SceneObject* system = Make("JeansDecals", jeans.transform());
  // One system serves both sides: the sticker manager gets it below and the caller gets it in the
  // returned parts.
  parts.decals = system->AddComponent<SkinnedDecalSystem>();
  parts.decals->skinnedMeshes = {Ref<SkinnedMeshRenderer>(&jeans)};

  stickers.targetMesh = jeans.gameObject();
  stickers.jeansDecalSystem = parts.decals;
  stickers.decalObjectPrefab = StickerPreviewTemplate();
  // Filled by the same ids as `decals` below, so one index names the same sticker in both lists.
  for (int id = 0; id < Pictures::kStickerCount; ++id) {
    stickers.decalAssets.push_back(Pictures::Sticker(id)->texture);
  }
  stickers.decals = StickerDecalTypes();

  // The brush: the tip at the holder's origin (where the paint ray starts), the ferrule and
  // handle rising up and back towards the camera.
  SceneObject* brush = Make("Brush", nullptr);
  // The brush has no parent, so this is a world position: a model front at z = 0 puts the tip at z
  // = 0.16.
  brush->transform()->SetPosition(modelFront + Vec3(0, 0, DesignStages::kBrushFront));
  MeshRenderer* tip = Part("BrushTip", brush->transform(), Mesh::Sphere(0.009f, 8, 12),
                           DesignStages::PaintColor(0), {0, 0, 0});
  SceneObject* stick = Make("BrushStick", brush->transform());
  // Tilting the stick turns the ferrule and handle together, while the tip and the spray stay
  // straight.
  stick->transform()->SetLocalEulerAngles({-25, 0, 35});  // up, right and back
  Part("BrushFerrule", stick->transform(), Mesh::Cylinder(0.0075f, 0.022f, 12),
       Color::Hex(0xD9D4E3), {0, 0.004f, 0});
  // Starts where the ferrule ends: 0.004 + 0.022 = 0.026. Changing the ferrule's length or offset
  // means moving this too.
  Part("BrushHandle", stick->transform(), Mesh::Cylinder(0.0055f, 0.12f, 12), Color::Hex(0xFFB3C9),
       {0, 0.026f, 0});
  ParticleSystem* spray = Spray(brush->transform());
  // Loops without a gap for as long as the painting manager keeps it playing.
  auto* sound = Make("PaintSpray", brush->transform())->AddComponent<AudioSource>();
  sound->clip = Sounds::Get("spray");
  sound->loop = true;
  sound->volume = 0.5f;
  sound->name = "PaintSpray";
  // The tip, stick, spray and sound are children, so this one switch covers them as well.
  brush->SetActive(false);  // shown by the painting stage
  parts.brush = brush;

  auto* rig = camera.gameObject()->AddComponent<CameraRig>();
  rig->myCam = &camera;

  painting.brushHolder = brush->transform();
  painting.brushTopRender = tip;
  painting.brushParticles = {Ref<ParticleSystem>(spray)};
  painting.camrig = rig;
  painting.stepTime = 5;
  // Must agree with the tip's material and the spray's start colour, which were set from entry 0
  // above.
  painting.brush.color = DesignStages::PaintColor(0);
  painting.brush.size = 0.2f;
  painting.brush.hardness = 0.5f;
  painting.paintAudio = sound;
  return parts;
}

}  // namespace denim
