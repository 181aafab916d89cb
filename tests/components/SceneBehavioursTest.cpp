// The scene behaviours: buoyancy, following, drifting, scrolling, random looks, billboards and
// the screen-edge colliders.
#include <gtest/gtest.h>

#include "components/BillBoard.h"
#include "components/CameraDepthEnable.h"
#include "components/CameraFollow.h"
#include "components/FloatBoat.h"
#include "components/LerpMatColor.h"
#include "components/RandomAnimatorController.h"
#include "components/RandomMaterial.h"
#include "components/RandomMesh.h"
#include "components/RandomSprite.h"
#include "components/Rotate.h"
#include "components/ScreenEdgeColliders.h"
#include "components/SinWaveMovment.h"
#include "components/TextureOfssetAnim.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Animator.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "support/WorldFixture.h"

namespace denim {
namespace {

using test::ExpectNear;

class Behaviours : public test::WorldFixture {};

// One boat and what a single FixedUpdate should give. The factor and the push are kept apart
// because they differ: above the line the factor is negative but nothing is pushed, and when
// rising only the push is damped.
struct FloatCase {
  const char* name;
  float y, vy;
  float factor;  // forceFactor
  float f;       // the share of -gravity pushed, 0 for none
};

TEST_F(Behaviours, FloatBoatPushesUpBelowTheFloatLineByDepthDampedBySpeed) {
  // The factors follow (1.5 - y) / 0.5: height 1 gives 1, 0.75 gives 1.5 and 2 gives -1. Rising at
  // 2 takes 2 * 0.05 off the push, leaving 0.9 of gravity.
  const FloatCase cases[] = {
      {"at the float line", 1.5f, 0, 0, 0}, {"above it", 2, 0, -1, 0},
      {"at rest on the water", 1, 0, 1, 1}, {"half a float height deep", 0.75f, 0, 1.5f, 1.5f},
      {"rising", 1, 2, 1, 1 - 2 * 0.05f},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = world.CreateObject("Boat");
    o->transform()->localPosition = {0, c.y, 0};
    auto* body = o->AddComponent<Rigidbody>();
    body->velocity = {0, c.vy, 0};
    auto* boat = o->AddComponent<FloatBoat>();
    boat->rg = body;
    // Called directly, without running a frame, so the force is still pending on the body and can
    // be read.
    boat->FixedUpdate();
    EXPECT_FLOAT_EQ(boat->forceFactor, c.factor);
    ExpectNear(body->PendingForce(), -Rigidbody::gravity * c.f, 1e-5f);
    Destroy(o);
    Frames(1, 0.001);
  }
}

TEST_F(Behaviours, ABoatOnTheWaterLineFloatsThereWhileGravityAloneWouldDropIt) {
  SceneObject* boat = world.CreateObject("Boat");
  boat->transform()->localPosition = {0, 1, 0};
  auto* fb = boat->AddComponent<FloatBoat>();
  fb->rg = boat->AddComponent<Rigidbody>();
  // The stone is the control: same start and same body but no FloatBoat, so its fall shows that
  // gravity was acting on both during the 1 s. Height 1 is where the push at rest equals gravity.
  SceneObject* stone = world.CreateObject("Stone");
  stone->transform()->localPosition = {0, 1, 0};
  stone->AddComponent<Rigidbody>();
  Frames(50, 0.02);  // the first step falls before FloatBoat starts; it bobs back up
  EXPECT_NEAR(boat->transform()->Position().y, 1, 0.1f);
  EXPECT_LT(stone->transform()->Position().y, -2);
}

TEST_F(Behaviours, CameraFollowTakesXAtOnceAndGlidesYAndZ) {
  SceneObject* target = world.CreateObject("Model");
  SceneObject* cam = world.CreateObject("Rig");
  cam->transform()->localPosition = {0, 2, -5};
  auto* follow = cam->AddComponent<CameraFollow>();
  follow->target = target->transform();
  Frames(1, 0.02);  // Start takes the offset
  EXPECT_EQ(follow->offset, Vec3(0, 2, -5));
  // With the offset (0, 2, -5) the camera's goal becomes (3, 3, -4). One frame later x must be
  // there already, while y and z are still on their way from 2 and -5.
  target->transform()->localPosition = {3, 1, 1};
  Frames(1, 0.02);
  const Vec3 p = cam->transform()->Position();
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_GT(p.y, 2);  // moving, not there
  EXPECT_LT(p.y, 2.5f);
  EXPECT_GT(p.z, -5);
  EXPECT_LT(p.z, -4);
  Frames(50, 0.02);  // 1 s, ten smooth times: there, without overshoot on the way
  ExpectNear(cam->transform()->Position(), {3, 3, -4}, 1e-3f);
  EXPECT_LE(cam->transform()->Position().y, 3.0f);

  // Without a target the camera must hold its place, even though the old target has moved.
  follow->target = nullptr;
  target->transform()->localPosition = {9, 9, 9};
  Frames(5, 0.02);
  ExpectNear(cam->transform()->Position(), {3, 3, -4}, 1e-3f);
  follow->SetTarget(target->transform());
  // SetTarget takes the offset afresh from where both stand, here (3, 3, -4) - (9, 9, 9) = (-6,
  // -6, -13), so the camera does not jump to the new target.
  EXPECT_EQ(follow->offset, cam->transform()->Position() - Vec3(9, 9, 9));
}

TEST_F(Behaviours, DriftScrollFadeAndTurnFollowTheGameClock) {
  SceneObject* o = world.CreateObject("Balloon");
  auto* sine = o->AddComponent<SinWaveMovment>();
  auto* r = o->AddComponent<MeshRenderer>();
  r->material = std::make_shared<Material>();
  auto* scroll = o->AddComponent<TextureOfssetAnim>();
  scroll->meshRenderer = r;
  scroll->speed = {0.5f, 0};
  auto* spin = o->AddComponent<Rotate>();
  spin->speed = 90;
  // A frame at time scale 0 lets the components start, and the sine draw its random speed, without
  // moving anything.
  world.timeScale = 0;
  Frames(1, 0.1);  // game time stays 0: sin 0 = 0, nothing moves
  EXPECT_GE(sine->speed, 0.6f);
  EXPECT_LE(sine->speed, 1.1f);
  EXPECT_EQ(o->transform()->Position(), Vec3(0));
  world.timeScale = 1;
  // In 4 s the texture scrolls 0.5 * 4 = 2 and the object turns 90 * 4 = 360 degrees. The extra
  // half second then adds 45 degrees, which shows that it really turned.
  Frames(32, 0.125);  // 4 s
  ExpectNear(r->material->mainTextureOffset, {2, 0}, 1e-4f);
  EXPECT_NE(o->transform()->Position().y, 0);
  EXPECT_NEAR(o->transform()->LocalEulerAngles().y, 0, 1e-2f);  // 360 degrees: round again
  Frames(1, 0.5);
  EXPECT_NEAR(o->transform()->LocalEulerAngles().y, 45, 1e-2f);

  SceneObject* faded = world.CreateObject("Fade");
  // Kept inactive while the components are added, so the renderer is in place when activation runs
  // the fade's first step.
  faded->SetActive(false);
  auto* fr = faded->AddComponent<MeshRenderer>();
  faded->AddComponent<LerpMatColor>();
  faded->SetActive(true);  // advance, then apply: one frame in already
  // 0.5 / 0.4 is 1.25, so the clamp makes the expected alpha 1: the fade is complete after its
  // first step.
  EXPECT_FLOAT_EQ(fr->OwnMaterial().color.a, 0.5f / 0.4f > 1 ? 1 : 0.5f / 0.4f);
  Frames(1, 0.125);
  EXPECT_EQ(fr->OwnMaterial().color, Color::White());
}

TEST_F(Behaviours, RandomPickersTakeAnEntryAndAnEmptyArrayIsOneErrorLine) {
  SceneObject* o = world.CreateObject("Look");
  auto* r = o->AddComponent<MeshRenderer>();
  auto only = std::make_shared<Material>();
  // Lists of one entry make the draw certain, so the exact material, mesh and clip can be
  // compared.
  o->AddComponent<RandomMaterial>()->materials = {only};
  auto mesh = Mesh::Cube();
  o->AddComponent<RandomMesh>()->meshes = {mesh};
  auto* anim = o->AddComponent<Animator>();
  auto clip = std::make_shared<AnimationClip>();
  o->AddComponent<RandomAnimatorController>()->runtimeAnimatorControllers = {clip};
  Frames(1, 0.1);
  EXPECT_EQ(r->material, only);
  EXPECT_EQ(r->mesh, mesh);
  EXPECT_EQ(anim->clip, clip);

  SceneObject* s = world.CreateObject("Sparkle");
  // RandomSprite picks as soon as it is activated, with no frame in between, so its image and list
  // have to be set while the object is inactive.
  s->SetActive(false);
  auto* sr = s->AddComponent<SpriteRenderer>();
  auto* pick = s->AddComponent<RandomSprite>();
  pick->image = sr;
  pick->images = {std::make_shared<Sprite>(), std::make_shared<Sprite>()};
  s->SetActive(true);
  EXPECT_TRUE(sr->sprite == pick->images[0] || sr->sprite == pick->images[1]);
  EXPECT_TRUE(Lines("error").empty());

  SceneObject* bad = world.CreateObject("Bad");
  bad->AddComponent<MeshRenderer>();
  bad->AddComponent<RandomMaterial>();
  bad->AddComponent<RandomMesh>();
  // Deactivated only for RandomSprite, whose image must be set before it runs; its list stays
  // empty like those of the other two.
  bad->SetActive(false);
  bad->AddComponent<RandomSprite>()->image = sr;
  bad->SetActive(true);
  Frames(3, 0.1);
  // Three pickers over three frames: one line each, not one for each frame.
  EXPECT_EQ(Lines("error").size(), 3u);
}

TEST_F(Behaviours, ABillboardFacesTheMainCameraAndWithoutOneSaysSoOnce) {
  MainCamera({0, 0, -10});
  SceneObject* o = world.CreateObject("Sign");
  o->transform()->localPosition = {5, 0, 0};
  o->AddComponent<BillBoard>();
  Frames(1, 0.1);
  // The sign at (5, 0, 0) looks toward the camera at (0, 0, -10), which is the direction (-5, 0,
  // -10).
  ExpectNear(o->transform()->Forward(), glm::normalize(Vec3(-5, 0, -10)));

  Camera::main = nullptr;
  world.CreateObject("Lost")->AddComponent<BillBoard>();
  Frames(3, 0.1);
  // The first sign is still in the world and is expected to add no line, although Camera::main is
  // now null; the single line is from the new one.
  EXPECT_EQ(Lines("error").size(), 1u);
}

TEST_F(Behaviours, CameraDepthEnableSetsTheModeOnItsOwnCamera) {
  SceneObject* o = world.CreateObject("Cam");
  auto* cam = o->AddComponent<Camera>();
  o->AddComponent<CameraDepthEnable>()->depthTextureMode = kDepth | kDepthNormals;
  Frames(1, 0.1);
  EXPECT_EQ(cam->depthTextureMode, kDepth | kDepthNormals);
}

TEST_F(Behaviours, TheBottomEdgeLiesOnTheNearPlanesLowerBorderAsAnEndTrigger) {
  Camera* cam = MainCamera({0, 1, -10});
  SceneObject* holder = world.CreateObject("Edges");
  // Away from the origin on purpose: a child that simply took over its parent's placement would
  // end up at (2, 2, 2), not at 0 as checked below.
  holder->transform()->localPosition = {2, 2, 2};
  auto* edges = holder->AddComponent<ScreenEdgeColliders>();
  const Vec3 bl = cam->ViewportToWorldPoint({0, 0, cam->nearClipPlane});
  const Vec3 tr = cam->ViewportToWorldPoint({1, 1, cam->nearClipPlane});
  // No frame has run yet, so adding the component must itself have made the bottom edge.
  ASSERT_EQ(holder->transform()->ChildCount(), 1);
  SceneObject* lower = holder->transform()->GetChild(0)->gameObject();
  EXPECT_EQ(lower->name, "lowerEdge");
  EXPECT_EQ(lower->tag, "end");
  auto* c = lower->GetComponent<EdgeCollider2D>();
  EXPECT_TRUE(c->isTrigger);
  ASSERT_EQ(c->pointCount(), 2);
  EXPECT_EQ(c->points[0], Vec2(bl.x, bl.y));
  EXPECT_EQ(c->points[1], Vec2(tr.x, bl.y));
  ExpectNear(lower->transform()->Position(), Vec3(0));  // kept its world placement
  EXPECT_LT(bl.y, 1);  // below the camera: the near plane's lower border
  // The camera stands at x = 0, so the left and right borders mirror each other.
  EXPECT_NEAR(bl.x, -tr.x, 1e-5f);

  struct Want {
    const char* name;
    Vec2 p0, p1;
  };
  // The order of the points counts, as the lists are compared whole: the left edge runs upward,
  // the right one downward.
  const Want wants[] = {{"upperEdge", {bl.x, tr.y}, {tr.x, tr.y}},
                        {"leftEdge", {bl.x, bl.y}, {bl.x, tr.y}},
                        {"rightEdge", {tr.x, tr.y}, {tr.x, bl.y}}};
  // Makes the other three edges, which unlike the bottom one are solid, untagged and at the root
  // of the scene.
  edges->GenerateCollidersAcrossScreen();
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    SceneObject* e = world.Find(w.name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->transform()->Parent(), nullptr);
    EXPECT_EQ(e->tag, "Untagged");
    auto* ec = e->GetComponent<EdgeCollider2D>();
    EXPECT_FALSE(ec->isTrigger);
    EXPECT_EQ(ec->points, (std::vector<Vec2>{w.p0, w.p1}));
  }
}

TEST_F(Behaviours, AddColliderNeedsAnOrthographicMainCameraAndOutlinesTheScreen) {
  Camera* cam = MainCamera({0, 0, -10});
  // Added while a main camera exists, because adding the component already builds the bottom edge
  // and needs one.
  auto* edges = world.CreateObject("Edges")->AddComponent<ScreenEdgeColliders>();
  Camera::main = nullptr;
  // Fails twice, first without a main camera and then with a perspective one. Each call logs its
  // own line and adds no collider, and a later call can still succeed.
  edges->AddCollider();
  Camera::main = cam;
  edges->AddCollider();
  EXPECT_EQ(Lines("error"),
            (std::vector<std::string>{"Camera.main not found, failed to create edge colliders",
                                      "Camera.main is not Orthographic, failed to create edge "
                                      "colliders"}));
  EXPECT_EQ(edges->GetComponent<EdgeCollider2D>(), nullptr);

  cam->orthographic = true;
  cam->orthographicSize = 5;
  Camera::SetScreenSize(1080, 1920);
  edges->AddCollider();
  auto* c = edges->GetComponent<EdgeCollider2D>();
  ASSERT_NE(c, nullptr);
  // Half the width follows from half the height and the aspect ratio: 5 * 1080 / 1920 = 2.8125.
  const float w = 5 * 1080.0f / 1920.0f;
  // Four corners make five points, because an edge collider is an open line and the first corner
  // must be repeated to close it.
  const std::vector<Vec2> want = {{-w, -5}, {-w, 5}, {w, 5}, {w, -5}, {-w, -5}};
  ASSERT_EQ(c->points.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(c->points[i].x, want[i].x, 1e-4f) << i;
    EXPECT_NEAR(c->points[i].y, want[i].y, 1e-4f) << i;
  }
}

TEST_F(Behaviours, NoMainCameraForTheBottomEdgeIsOneErrorLine) {
  SceneObject* o = world.CreateObject("Edges");
  // The failure comes out of AddComponent itself, so the call is wrapped in Guard, which leaves
  // one error line; no half-made edge may stay behind.
  world.Guard(nullptr, "Awake", [&] { o->AddComponent<ScreenEdgeColliders>(); });
  EXPECT_EQ(Lines("error").size(), 1u);
  EXPECT_EQ(o->transform()->ChildCount(), 0);
}

}  // namespace
}  // namespace denim
