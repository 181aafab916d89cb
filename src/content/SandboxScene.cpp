/*
 * Builds the sandbox into the current World in three passes: the set with its camera and light,
 * the skinned figure, then the HUD. The figure joins three pieces that must agree: a leg mesh
 * whose weights hold bone numbers, a tree of named nodes that serve as the bones, and a walk clip
 * that finds those nodes by path. Bind poses are worked out from the nodes at rest, before the
 * animator starts. Renaming a node, reordering the bones or moving a joint therefore means
 * changing the mesh, the tree and the clip together.
 */
#include "content/SandboxScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "content/Pictures.h"
#include "content/SandboxBurst.h"
#include "content/SandboxHud.h"
#include "content/UiBuild.h"
#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/render/Animator.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Text.h"

namespace denim {

namespace {

// The skeleton's rest placement in the figure's space, metres.
constexpr float kHipY = 1.0f;
constexpr float kHipX = 0.16f;  // each thigh's joint off the middle
constexpr float kShin = 0.45f;  // knee below the hip joint, and ankle below the knee
// Two shin lengths under the hip joint: 1.0 - 0.9 puts the ankle at 0.1 m.
constexpr float kAnkleY = kHipY - 2 * kShin;
constexpr float kLegTop = 1.06f;
// The knee is at 0.55 m, so vertices from 0.48 to 0.62 m follow both bones.
constexpr float kKneeBlend = 0.07f;  // half the height over which thigh and shin share a vertex

// The values are the indices stored in the vertex weights, so the bone array, the bind poses and
// the renderer's bone list must keep this order. kBoneCount stays last to serve as their size.
enum Bone { kHips, kThighL, kShinL, kThighR, kShinR, kBoneCount };

// Pastel studio palette of the 3D set.
constexpr Color kFloor = Color::Hex(0xFCE6EF);
constexpr Color kJeans = Color::Hex(0x8FA8E8);
constexpr Color kTop = Color::Hex(0xFFB3C9);
constexpr Color kSkin = Color::Hex(0xF7D4BE);
constexpr Color kHair = Color::Hex(0x7A5068);
constexpr Color kShoe = Color::Hex(0xFFFFFF);
constexpr Color kEye = Color::Hex(0x4A3453);
constexpr Color kCaption = Color::Hex(0x9A7FA6);

// A rigid part on one bone.
void Append(Mesh& into, const Mesh& part, Vec3 offset, Bone only) {
  // Taken before any vertex is added: the part's indices count from 0 and must be shifted past
  // what the mesh already holds.
  const auto base = static_cast<uint32_t>(into.positions.size());
  for (size_t i = 0; i < part.positions.size(); ++i) {
    into.positions.push_back(part.positions[i] + offset);
    into.normals.push_back(part.normals[i]);
    into.uv.push_back(part.uv[i]);
    into.uv2.push_back(part.uv[i]);
    BoneWeight w;
    w.bone[0] = only;
    w.weight[0] = 1;
    into.boneWeights.push_back(w);
  }
  for (uint32_t i : part.indices) into.indices.push_back(base + i);
}

// One leg: a cylinder from ankle to waist, narrower at the ankle, the knee shared between
// thigh and shin so it bends smoothly.
void AppendLeg(Mesh& into, float x, Bone thigh, Bone shin) {
  // The extra 0.02 lets the leg start just below the ankle, inside the shoe: 0.98 m in all, from
  // 0.08 up to 1.06.
  const float height = kLegTop - kAnkleY + 0.02f;
  // Radius 1, so the loop can set the real width by multiplying x and z.
  MeshPtr leg = Mesh::Cylinder(1, height, 20, 16);
  const auto base = static_cast<uint32_t>(into.positions.size());
  const float kneeY = kHipY - kShin;
  for (size_t i = 0; i < leg->positions.size(); ++i) {
    Vec3 p = leg->positions[i];
    const float along = p.y / height;
    // Tapers from 0.092 m at the bottom to 0.142 m at the top. The slope is slight, and the
    // straight cylinder's normals are kept.
    const float radius = 0.092f + 0.05f * along;
    p = Vec3(p.x * radius + x, p.y + kAnkleY - 0.02f, p.z * radius);
    into.positions.push_back(p);
    into.normals.push_back(leg->normals[i]);
    into.uv.push_back(leg->uv[i]);
    // The second UV set squeezes each leg into its own half, left leg in u 0 to 0.5 and right leg
    // in 0.5 to 1, so the two do not overlap there.
    into.uv2.push_back(Vec2(leg->uv[i].x * 0.5f + (x < 0 ? 0 : 0.5f), leg->uv[i].y));
    // The thigh's share: 1 from 0.62 m up, 0.5 at the knee (0.55 m), 0 from 0.48 m down. The shin
    // takes the rest, so the weights sum to 1.
    const float t = std::clamp((p.y - (kneeY - kKneeBlend)) / (2 * kKneeBlend), 0.0f, 1.0f);
    BoneWeight w;
    w.bone = {thigh, shin, 0, 0};
    w.weight = {t, 1 - t, 0, 0};
    into.boneWeights.push_back(w);
  }
  for (uint32_t i : leg->indices) into.indices.push_back(base + i);
}

Transform* Node(const std::string& name, Transform* parent, Vec3 at) {
  SceneObject* o = World::Current().CreateObject(name, parent);
  o->transform()->localPosition = at;
  return o->transform();
}

// Each part gets a material of its own, so recolouring one leaves the others alone. The returned
// renderer lets the caller adjust the object further, as the floor does with its rotation.
MeshRenderer* Part(const std::string& name, Transform* parent, MeshPtr mesh, Color color, Vec3 at,
                   Vec3 scale = {1, 1, 1}) {
  Transform* t = Node(name, parent, at);
  t->localScale = scale;
  auto* r = t->gameObject()->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->material = std::make_shared<Material>();
  r->material->name = name;
  r->material->color = color;
  return r;
}

// An arm hanging from the shoulder, its own bone so the walk can swing it.
Transform* Arm(const std::string& name, Transform* hips, float side) {
  // side is -1 for left and 1 for right. The origin is the shoulder, 1.6 m up at rest, and the
  // pieces hang below it, so rotating this node swings the whole arm.
  Transform* arm = Node(name, hips, {side * 0.31f, 0.6f, 0});
  Part(name + "Sleeve", arm, Mesh::Cylinder(0.075f, 0.26f, 14), kTop, {0, -0.24f, 0});
  Part(name + "Skin", arm, Mesh::Cylinder(0.058f, 0.24f, 14), kSkin, {0, -0.46f, 0});
  Part(name + "Hand", arm, Mesh::Sphere(0.07f, 10, 16), kSkin, {0, -0.48f, 0});
  return arm;
}

void BuildFigure() {
  World& w = World::Current();
  SceneObject* figure = w.CreateObject(kSandboxFigure);
  figure->transform()->localPosition = {0.05f, 0, 0};
  figure->transform()->SetLocalEulerAngles({0, 150, 0});  // three-quarter view, facing the camera

  // These names form the paths in MakeSandboxWalk, such as Hips/ThighL/ShinL. The offsets add up
  // to the heights the mesh was built with: 1.0 - 0.45 puts the shin's joint at 0.55 m.
  Transform* hips = Node("Hips", figure->transform(), {0, kHipY, 0});
  Transform* thighL = Node("ThighL", hips, {-kHipX, 0, 0});
  Transform* shinL = Node("ShinL", thighL, {0, -kShin, 0});
  Transform* thighR = Node("ThighR", hips, {kHipX, 0, 0});
  Transform* shinR = Node("ShinR", thighR, {0, -kShin, 0});
  const std::array<Transform*, kBoneCount> bones{hips, thighL, shinL, thighR, shinR};

  // Upper body rides on the hips; shoes on the shins.
  Part("Torso", hips, Mesh::Cylinder(0.24f, 0.56f, 24), kTop, {0, 0.1f, 0});
  Part("Shoulders", hips, Mesh::Sphere(0.24f, 12, 24), kTop, {0, 0.66f, 0}, {1, 0.45f, 1});
  Part("Neck", hips, Mesh::Cylinder(0.07f, 0.14f, 12), kSkin, {0, 0.68f, 0});
  Part("Head", hips, Mesh::Sphere(0.2f, 16, 28), kSkin, {0, 0.98f, 0});
  Part("Hair", hips, Mesh::Sphere(0.21f, 16, 28), kHair, {0, 1.03f, -0.045f}, {1, 0.92f, 0.95f});
  Part("Bun", hips, Mesh::Sphere(0.1f, 12, 20), kHair, {0, 1.24f, -0.08f});
  Part("EyeL", hips, Mesh::Sphere(0.025f, 8, 12), kEye, {-0.07f, 0.97f, 0.185f});
  Part("EyeR", hips, Mesh::Sphere(0.025f, 8, 12), kEye, {0.07f, 0.97f, 0.185f});
  Arm("ArmL", hips, -1);
  Arm("ArmR", hips, 1);
  // A sphere of radius 0.5 is 1 across, so the scale reads as the shoe's size in metres: 0.19
  // wide, 0.12 high, 0.3 long. Its centre is 0.08 m up and slightly forward, which leaves the sole
  // at 0.02 m.
  for (Transform* shin : {shinL, shinR}) {
    Part(shin->gameObject()->name + "Shoe", shin, Mesh::Sphere(0.5f, 10, 18), kShoe,
         {0, -kShin - 0.02f, 0.05f}, {0.19f, 0.12f, 0.3f});
  }

  auto* skin = figure->AddComponent<SkinnedMeshRenderer>();
  MeshPtr legs = MakeSandboxLegs();
  // Bind poses are taken in the figure's space, the one the mesh is modelled in, so the figure's
  // own offset and 150 degree turn cancel out.
  const Mat4 figureFromWorld = figure->transform()->WorldToLocal();
  // Drops the identity placeholders; otherwise the real poses would land after them, at the wrong
  // bone indices.
  legs->bindPoses.clear();
  for (Transform* b : bones) {
    // Undoes the bone's rest placement. The left shin rests at (-0.16, 0.55, 0), so its pose
    // shifts vertices by (0.16, -0.55, 0). The bones must still be at rest here.
    legs->bindPoses.push_back(glm::inverse(figureFromWorld * b->LocalToWorld()));
    skin->bones.emplace_back(b);
  }
  skin->sharedMesh = legs;
  skin->rootBone = hips;
  skin->material = std::make_shared<Material>();
  skin->material->name = "SandboxDenim";
  skin->material->color = kJeans;
  skin->material->mainTexture = Pictures::Denim();
  skin->material->mainTextureScale = {1.5f, 1.5f};

  // The animator sits on the figure, the parent of Hips, because the clip's paths start at Hips.
  // The clip is set before Play.
  auto* animator = figure->AddComponent<Animator>();
  animator->clip = MakeSandboxWalk();
  animator->Play();

  auto* shadow = figure->AddComponent<BlobShadow>();
  shadow->radius = 0.62f;
  shadow->opacity = 0.32f;
}

void BuildSet() {
  World& w = World::Current();
  SceneObject* cam = w.CreateObject("SandboxCamera");
  cam->transform()->localPosition = {0, 1.7f, -5.6f};
  // Aimed after the position is set, since the direction depends on it: from 1.7 m high to a point
  // 1.05 m high, a slight look down.
  cam->transform()->LookAt({0, 1.05f, 0});
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 40;
  camera->backgroundColor = kSandboxBackdrop;

  SceneObject* light = w.CreateObject("SandboxLight");
  light->transform()->SetEulerAngles({42, 28, 0});  // down and in from the camera's left
  auto* key = light->AddComponent<Light>();
  key->color = Color::Hex(0xFFF0DE);
  key->intensity = 0.75f;
  // Ambient belongs to the Light class, not to this light, so it is shared by whatever else is
  // lit.
  Light::ambient = Color(0.48f, 0.45f, 0.5f);

  MeshRenderer* floor = Part("SandboxFloor", nullptr, Mesh::Quad(80, 80), kFloor, {0, 0, 30});
  floor->transform()->SetLocalEulerAngles({90, 0, 0});  // the quad's face turned up

  SceneObject* star = w.CreateObject(kSandboxSprite);
  star->transform()->localPosition = {0.72f, 2.12f, 0.3f};
  auto* sr = star->AddComponent<SpriteRenderer>();
  sr->sprite = std::make_shared<Sprite>(*Pictures::Sticker(4));  // own copy: its own scale
  sr->sprite->pixelsPerUnit = 220;

  SceneObject* confetti = w.CreateObject("SandboxConfetti");
  confetti->transform()->localPosition = {-0.6f, 0.15f, 0.6f};
  confetti->transform()->SetLocalEulerAngles({-90, 0, 0});  // emits upwards
  auto* ps = confetti->AddComponent<ParticleSystem>();
  ParticleSettings& s = ps->settings;
  s.duration = 1;
  s.startLifetime = 1.4f;
  s.lifetimeSpread = 0.3f;
  s.startSpeed = 3.4f;
  s.speedSpread = 0.35f;
  s.startSize = 0.1f;
  s.endSizeFactor = 0.5f;
  s.startColor = ui::kLavender;
  s.endColor = Color(1, 1, 1, 0);
  s.gravity = 4;
  s.coneAngle = 26;
  s.shapeRadius = 0.08f;
  s.bursts = {ParticleBurst{0, 42}};
  auto* replay = confetti->AddComponent<SandboxBurst>();
  // The replay interval stays at its default of 2 s. The fifth burst starts again with lavender.
  replay->colors = {ui::kLavender, ui::kMint, ui::kSun, ui::kAccent};
}

// A white pill as wide as the bar it fills, so its round ends keep their shape.
SpritePtr Pill(int width, int height) {
  auto t = std::make_shared<Texture>(width, height, TextureFormat::RGBA8);
  t->name = "SandboxPill";
  // Clear white rather than clear black, so the smoothed rim does not darken where it blends into
  // the transparent pixels.
  t->Fill(Color(1, 1, 1, 0));
  Painter(*t).RoundedRect(Rect{0, 0, static_cast<float>(width), static_cast<float>(height)},
                          height * 0.5f, Color::White());
  return Sprite::FromTexture(t, "SandboxPill");
}

void BuildHud() {
  World& w = World::Current();
  SceneObject* root = w.CreateObject("SandboxHud");
  root->AddComponent<Canvas>();
  auto* hud = root->AddComponent<SandboxHud>();
  Transform* canvas = root->transform();

  Image* top = ui::MakeCard("SandboxTopCard", canvas, {{0.5f, 1}, {0, -70}, {960, 250}, {0.5f, 1}},
                            Color(1, 1, 1, 0.92f));
  ui::MakeImage("SandboxEmoji", top->transform(), {{0, 0.5f}, {44, 0}, {170, 170}, {0, 0.5f}},
                Pictures::Burst(0));
  ui::MakeText("SandboxTitle", top->transform(), {{0, 1}, {250, -38}, {670, 84}, {0, 1}},
               "Engine sandbox", 64, ui::kInk, TextAnchor::MiddleLeft);
  hud->label = ui::MakeText(kSandboxLabel, top->transform(), {{0, 0}, {250, 40}, {670, 90}, {0, 0}},
                            "Tap the button below", 50, kCaption, TextAnchor::MiddleLeft);

  Image* bottom = ui::MakeCard("SandboxBottomCard", canvas,
                               {{0.5f, 0}, {0, 70}, {960, 380}, {0.5f, 0}}, Color(1, 1, 1, 0.92f));
  const Vec2 barSize{820, 60};
  // The 410 x 30 picture is exactly half the 820 x 60 bar both ways, so stretching is even. Track
  // and fill share it.
  const SpritePtr pill = Pill(410, 30);
  Image* track = ui::MakeImage("SandboxBar", bottom->transform(),
                               {{0.5f, 1}, {0, -64}, barSize, {0.5f, 1}}, pill, ui::kBlush);
  track->preserveAspect = false;
  // kSandboxBar names this fill, not the track behind it, so a lookup by that name reaches the
  // image whose fillAmount changes.
  RectTransform* fillRect = ui::Stretched(kSandboxBar, track->transform());
  auto* fill = fillRect->gameObject()->AddComponent<Image>();
  fill->sprite = pill;
  fill->color = ui::kMint;
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  hud->bar = fill;

  // The handler keeps a Ref and tests it on each press, so a press without a HUD behind it does
  // nothing.
  Ref<SandboxHud> hudRef(hud);
  ui::MakeButton(kSandboxButton, bottom->transform(), {{0.5f, 0}, {0, 56}, {600, 160}, {0.5f, 0}},
                 "Press me", ui::kAccent, [hudRef] {
                   if (hudRef) hudRef->OnPressed();
                 });
}

}  // namespace

// Vertices are placed in the figure's space, not relative to their bones; the bind poses make up
// the difference later.
MeshPtr MakeSandboxLegs() {
  auto m = std::make_shared<Mesh>();
  m->name = "SandboxLegs";
  AppendLeg(*m, -kHipX, kThighL, kShinL);
  AppendLeg(*m, kHipX, kThighR, kShinR);
  // The waist band hides where the legs meet.
  MeshPtr band = Mesh::Cylinder(0.3f, 0.2f, 24);
  // Follows the hips alone, so it stays level while the thighs swing beneath it.
  Append(*m, *band, {0, kLegTop - 0.14f, 0}, kHips);
  // One identity per bone keeps the list the right length until BuildFigure replaces it.
  m->bindPoses.assign(kBoneCount, Mat4(1));
  return m;
}

AnimationClipPtr MakeSandboxWalk() {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "SandboxWalk";
  clip->length = 1;
  clip->loop = true;
  // Five keys a quarter second apart. The last pose repeats the first, so the loop closes without
  // a jump.
  const std::vector<float> times{0, 0.25f, 0.5f, 0.75f, 1};
  // Degrees about x; negative swings a foot forward (+z of the figure).
  const std::vector<float> thigh{-24, 0, 24, 0, -24};
  // The knee bends most, 38 degrees, at 0.75 s, while the thigh passes from 24 back to -24 and the
  // foot has to clear the floor.
  const std::vector<float> shin{6, 4, 10, 38, 6};
  // sign scales and can reverse the swing; roll is a constant tilt about z.
  auto rotations = [&](const std::vector<float>& deg, float sign, float roll) {
    std::vector<Quat> out;
    for (float d : deg) out.push_back(QuatFromEuler({d * sign, 0, roll}));
    return out;
  };
  // Two keys are half a second. v[4] is skipped because it must equal v[0]: the thigh's -24, 0,
  // 24, 0, -24 becomes 24, 0, -24, 0, 24.
  auto shifted = [](const std::vector<float>& v) {  // half a cycle later, for the other side
    return std::vector<float>{v[2], v[3], v[0], v[1], v[2]};
  };
  // The only track with position keys. They are full local positions, so they include kHipY. The
  // hips rise 0.035 m twice a cycle, at 0.25 and 0.75 s, when both thighs hang straight.
  clip->tracks.push_back({"Hips",
                          {0, 0.25f, 0.5f, 0.75f, 1},
                          rotations({0, 0, 0, 0, 0}, 1, 0),
                          times,
                          {{0, kHipY, 0},
                           {0, kHipY + 0.035f, 0},
                           {0, kHipY, 0},
                           {0, kHipY + 0.035f, 0},
                           {0, kHipY, 0}}});
  clip->tracks.push_back({"Hips/ThighL", times, rotations(thigh, 1, 0), {}, {}});
  clip->tracks.push_back({"Hips/ThighL/ShinL", times, rotations(shin, 1, 0), {}, {}});
  clip->tracks.push_back({"Hips/ThighR", times, rotations(shifted(thigh), 1, 0), {}, {}});
  clip->tracks.push_back({"Hips/ThighR/ShinR", times, rotations(shifted(shin), 1, 0), {}, {}});
  // Arms swing against the leg on their side.
  clip->tracks.push_back({"Hips/ArmL", times, rotations(thigh, -0.8f, -7), {}, {}});
  // At time 0 the right thigh is back at 24 degrees, so this arm is forward at -19.2. The roll is
  // opposite to the left arm's.
  clip->tracks.push_back({"Hips/ArmR", times, rotations(shifted(thigh), -0.8f, 7), {}, {}});
  return clip;
}

// Needs a current World. Each call creates a whole new set of objects, so call it once per scene.
void BuildSandboxScene() {
  BuildSet();
  BuildFigure();
  BuildHud();
}

}  // namespace denim
