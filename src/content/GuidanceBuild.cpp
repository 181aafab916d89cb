/*
 * Assembles guidance and stage decorations out of scene objects, generated low-poly meshes and
 * pictures. Each builder creates its objects in the current World, wires their components together
 * and returns the part a caller goes on to use. Motion comes from the attached components, so
 * nothing here runs per frame. The showcase scene calls the same builders with a null parent for
 * its props, hangs both hands under one canvas, and leaves starting them to a component's `Start`.
 */
#include "content/GuidanceBuild.h"

#include <string>

#include "audio/CameraShake.h"
#include "components/BillBoard.h"
#include "components/Rotate.h"
#include "components/SinWaveMovment.h"
#include "content/Pictures.h"
#include "content/UiBuild.h"
#include "guidance/HintAnimateCanvas.h"
#include "guidance/SecondHintImage.h"
#include "guidance/SwipeHintImage.h"
#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace denim {

namespace {
using ui::Place;

constexpr Vec2 kHandRest{25, -50};  // where the blink puts the hand back
constexpr Vec2 kHandSize{160, 200};

// Comes back switched off. `BuildHintHand` leaves it so, while `BuildSecondHand` switches it on
// and hides the holder instead.
Image* HandImage(const std::string& name, Transform* parent, Vec2 at) {
  Image* hand = ui::MakeImage(name, parent, Place{{0.5f, 0.5f}, at, kHandSize}, Pictures::Hand());
  hand->raycastTarget = false;  // the hand points; it never takes the player's touch
  hand->gameObject()->SetActive(false);
  return hand;
}

// Makes a new material on every call, so a caller may change one part's material without touching
// the others. `at` is relative to `parent`.
MeshRenderer* Part(const std::string& name, Transform* parent, MeshPtr mesh, Color color, Vec3 at,
                   BlendMode blend = BlendMode::Opaque) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->transform()->localPosition = at;
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->material = std::make_shared<Material>();
  r->material->name = name;
  r->material->color = color;
  r->material->blend = blend;
  // A blended part shows its own colour, unshaded by the scene's lights.
  if (blend != BlendMode::Opaque) r->material->lit = false;
  return r;
}

// A cylinder tapered to `topShare` of its radius at the top: a low-poly cone or lamp shade.
MeshPtr Tapered(float radius, float height, float topShare, int segments) {
  // The scaling counts y from 0 at the base to `height` at the top, so `height` must not be zero.
  // The share may exceed 1: the beam's radius of 0.09 with share 5 widens to 0.45.
  MeshPtr m = Mesh::Cylinder(radius, height, segments);
  for (Vec3& p : m->positions) {
    const float k = Blend(1.0f, topShare, p.y / height);
    p.x *= k;
    p.z *= k;
  }
  // The sides now slope, so the straight cylinder's normals no longer fit.
  m->RecalculateNormals();
  m->name = "Tapered";
  return m;
}

Color Lighter(Color c, float share) {
  return Blend(c, Color::White(), share);
}
}  // namespace

// The opacity group and the blink sit on the holder and the picture is its child, so a fade covers
// the hand too.
SwipeHintImage* BuildHintHand(Transform* overlay) {
  RectTransform* rect = ui::Element("HintHand", overlay, Place{{0.5f, 0.5f}, {0, 0}, {220, 220}});
  SceneObject* o = rect->gameObject();
  auto* group = o->AddComponent<CanvasGroup>();
  // The holder lies over the middle of the overlay and must let touches through to what is
  // beneath.
  group->blocksRaycasts = false;
  auto* blink = o->AddComponent<HintAnimateCanvas>();
  blink->canvasGroup = group;
  auto* hint = o->AddComponent<SwipeHintImage>();
  hint->targetImgRect = HandImage("HintHandImage", rect->transform(), kHandRest);
  return hint;
}

SecondHintImage* BuildSecondHand(Transform* parent) {
  RectTransform* rect =
      ui::Element("SecondHintHand", parent, Place{{0.5f, 0.5f}, {-175, -500}, {220, 220}});
  Image* hand = HandImage("SecondHintHandImage", rect->transform(), kHandRest);
  hand->gameObject()->SetActive(true);  // the holder switches on and off, not the picture
  // Switched off before the component is added, so its target is already set when the object first
  // becomes active.
  rect->gameObject()->SetActive(false);
  auto* second = rect->gameObject()->AddComponent<SecondHintImage>();
  second->targetImgRect = hand;
  return second;
}

// Foot and pole hang on the root and stand still. Only the yoke turns, and the head below it keeps
// its tilt while it is carried round.
SceneObject* BuildStageLight(Transform* parent, Vec3 at, Color tint, float speed) {
  SceneObject* root = World::Current().CreateObject("StageLight", parent);
  root->transform()->localPosition = at;
  const Color metal = Color::Hex(0x6B5A75);
  Part("StageLightFoot", root->transform(), Tapered(0.22f, 0.08f, 0.8f, 8), metal, {0, 0, 0});
  Part("StageLightPole", root->transform(), Mesh::Cylinder(0.035f, 1.1f, 6), metal, {0, 0.08f, 0});
  // The turning part: a yoke at the top that carries the tilted head and its beam.
  SceneObject* yoke = World::Current().CreateObject("StageLightYoke", root->transform());
  // The pole ends at 0.08 + 1.1 = 1.18, so the yoke turns just above its tip.
  yoke->transform()->localPosition = {0, 1.2f, 0};
  auto* turn = yoke->AddComponent<Rotate>();
  turn->axis = {0, 1, 0};
  turn->speed = speed;
  SceneObject* head = World::Current().CreateObject("StageLightHead", yoke->transform());
  // Can, lens and beam are stacked along the head's own y axis, which 125 degrees brings to 35
  // below the horizontal.
  head->transform()->SetLocalEulerAngles({125, 0, 0});  // leaning out and down
  Part("StageLightCan", head->transform(), Tapered(0.12f, 0.26f, 0.7f, 8), metal, {0, -0.1f, 0});
  Part("StageLightLens", head->transform(), Mesh::Cylinder(0.085f, 0.02f, 8), Lighter(tint, 0.6f),
       {0, 0.16f, 0});
  // The beam widens away from the lens; additive, so it brightens what it crosses.
  MeshRenderer* beam =
      Part("StageLightBeam", head->transform(), Tapered(0.09f, 2.2f, 5.0f, 10),
           Color(tint.r, tint.g, tint.b, 0.22f), {0, 0.17f, 0}, BlendMode::Additive);
  beam->material->renderQueue = 10;
  return root;
}

// The drift sits on the root, so ball, knot and string move as one.
SceneObject* BuildBalloon(Transform* parent, Vec3 at, Color tint) {
  SceneObject* root = World::Current().CreateObject("Balloon", parent);
  root->transform()->localPosition = at;
  auto* drift = root->AddComponent<SinWaveMovment>();
  // The offset adds up every frame: at 60 frames a second this swings about 0.2 units.
  drift->magnitude = 0.002f;
  MeshRenderer* ball =
      Part("BalloonBall", root->transform(), Mesh::Sphere(0.22f, 7, 10), tint, {0, 0.3f, 0});
  ball->transform()->localScale = {1, 1.18f, 1};
  // Turned over, the cone has its wide end under the ball and its narrow end at -0.02, overlapping
  // the string's top at 0.
  Part("BalloonKnot", root->transform(), Tapered(0.04f, 0.05f, 0.3f, 6), tint, {0, 0.03f, 0})
      ->transform()
      ->SetLocalEulerAngles({180, 0, 0});
  Part("BalloonString", root->transform(), Mesh::Cylinder(0.006f, 0.7f, 4), Color::Hex(0xFFFFFF),
       {0, -0.7f, 0});
  return root;
}

SceneObject* BuildSparkle(Transform* parent, Vec3 at, float size) {
  SceneObject* o = World::Current().CreateObject("Sparkle", parent);
  o->transform()->localPosition = at;
  auto* sr = o->AddComponent<SpriteRenderer>();
  SpritePtr art = Pictures::Burst(2);
  sr->sprite = std::make_shared<Sprite>(*art);  // own copy: its own size
  // Makes the picture `size` units wide, whatever its resolution: 128 pixels at size 0.25 give 512
  // pixels per unit. `size` must be above zero.
  sr->sprite->pixelsPerUnit = art->Size().x / size;
  o->AddComponent<BillBoard>();
  return o;
}

// Adds another shake on each call, so call it once per camera.
CameraShake* AddCameraShake(Camera* camera) {
  auto* shake = camera->gameObject()->AddComponent<CameraShake>();
  shake->mainCamera = camera;
  return shake;
}

namespace {
// Starts the hands once the scene runs, as the tutorial's bindings would.
class GuidanceShowcase : public Component {
 public:
  Ref<SwipeHintImage> hand;
  Ref<SecondHintImage> second;
  // Both references must be set by now. The first hand needs a call to begin; the second only
  // needs its object switched on.
  void Start() override {
    hand->SwipeLeftRight(-200);
    second->gameObject()->SetActive(true);
  }
};
}  // namespace

void BuildGuidanceScene() {
  World& w = World::Current();
  SceneObject* cam = w.CreateObject("GuidanceCamera");
  cam->transform()->localPosition = {0, 1.6f, -6};
  // Aims from the current position, so the position has to be set first.
  cam->transform()->LookAt({0, 1.2f, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 45;
  camera->backgroundColor = Color::Hex(0x3B2F4A);  // a dim stage, so the beams read
  AddCameraShake(camera);

  SceneObject* light = w.CreateObject("GuidanceLight");
  light->transform()->SetEulerAngles({40, 25, 0});
  light->AddComponent<Light>()->intensity = 0.8f;

  Part("GuidanceFloor", nullptr, Mesh::Quad(30, 30), Color::Hex(0x5A4968), {0, 0, 10})
      ->transform()
      ->SetLocalEulerAngles({90, 0, 0});
  // Raised 0.01 above the floor, since two quads in one plane would flicker.
  Part("GuidanceRunway", nullptr, Mesh::Quad(1.6f, 30), Color::Hex(0xF3E6F0), {0, 0.01f, 10})
      ->transform()
      ->SetLocalEulerAngles({90, 0, 0});

  BuildStageLight(nullptr, {-1.5f, 0, 3}, ui::kAccent, 35);
  // The opposite speed makes the front pair of lamps turn against each other.
  BuildStageLight(nullptr, {1.5f, 0, 3}, ui::kMint, -35);
  BuildStageLight(nullptr, {0, 0, 7}, ui::kSun, 25);
  BuildBalloon(nullptr, {-1.2f, 2.2f, 1.5f}, Color::Hex(0xFFB3C8));
  BuildBalloon(nullptr, {-0.7f, 2.5f, 2.2f}, Color::Hex(0xB9A7F2));
  BuildBalloon(nullptr, {1.0f, 2.4f, 1.8f}, Color::Hex(0xA8E6CF));
  BuildBalloon(nullptr, {1.35f, 1.9f, 1.2f}, Color::Hex(0xFFD98E));
  BuildSparkle(nullptr, {-0.5f, 2.2f, 0});
  BuildSparkle(nullptr, {0.6f, 1.8f, -0.5f}, 0.25f);

  SceneObject* root = w.CreateObject("GuidanceHud");
  root->AddComponent<Canvas>();
  auto* show = root->AddComponent<GuidanceShowcase>();
  show->hand = BuildHintHand(root->transform());
  show->second = BuildSecondHand(root->transform());
}

}  // namespace denim
