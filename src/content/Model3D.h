// The 3D content the scenes are built from: the fashion model (a skinned body and separate
// skinned jeans on a small skeleton, with a walk clip), her materials and portraits, the
// audience figures, the runway and the studio backdrop. Meshes, textures, materials and the
// clip are made once per process and shared, so a scene reload regenerates nothing.
//
// Units: metres-ish; y up; the model stands on y = 0 and faces -z at identity rotation (the
// camera looks along +z at her). Her left side is +x.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"

namespace denim {

class Animator;
class SceneObject;
class SkinnedMeshRenderer;
class Transform;

struct ModelParts {
  SceneObject* root = nullptr;           // carries the Animator; place and turn this one
  SkinnedMeshRenderer* body = nullptr;   // skin, top, hair, shoes: one atlas material
  SkinnedMeshRenderer* jeans = nullptr;  // waist to ankles; uv = denim, uv2 = unwrap
  Animator* animator = nullptr;          // disabled; enabling it plays the walk and pose once
};

namespace Model3D {

// Height of the model, for framing cameras (top of the bun).
constexpr float kModelHeight = 1.80f;
// How far the walk carries her along -z, and how long it takes (seconds): a few brisk steps
// up to the camera, done well before the share panel shows 2.5 s in.
constexpr float kWalkDistance = 1.2f;
constexpr float kWalkLength = 1.3f;
// Then she strikes a pose (a turn of the hips, a hand out at the hip) and holds it: the clip
// ends kPoseLength after the walk, on the pose.
constexpr float kPoseLength = 0.6f;

// Her face (chin to hairline, cheek to cheek, and the head's depth) rides on the chest bone:
// the box's centre and half size in that bone's space, for keeping the HUD off her face.
constexpr Vec3 kFaceInChest{0, 0.3755f, -0.004f};
constexpr Vec3 kFaceHalfSize{0.085f, 0.0925f, 0.100f};

// Bone names under the root (paths for the clip): "Hips", "Hips/Spine", "Hips/Spine/Chest",
// "Hips/ThighL", "Hips/ThighL/ShinL", "Hips/ThighR", "Hips/ThighR/ShinR" and the arms
// "Hips/Spine/Chest/ArmL", "Hips/Spine/Chest/ArmR". The blob shadow rides on Hips, so it
// follows the walk.
}  // namespace Model3D

// The model under `parent` (nullptr: the scene root) in World::Current(). The body gets
// BodyMaterial(0) and the jeans JeansMaterial(0).
ModelParts BuildModel(Transform* parent, const std::string& name = "Model");

// Body variants: skin tone, top colour and hair colour differ. Cached; the same pointer each
// call. An out-of-range variant wraps (modulo the count).
int BodyVariantCount();
MaterialPtr BodyMaterial(int variant);
// A small portrait of the variant for the share panel (256 x 256, transparent outside).
SpritePtr AvatarPortrait(int variant);

// Jeans colours, in this order: 0 indigo, 1 light wash, 2 black, 3 white, 4 pink, 5 mint.
// JeansMaterial is the generated denim tinted; JeansSwatch the colour for UI swatches.
// Out-of-range colours wrap.
int JeansColourCount();
Color JeansSwatch(int colour);
MaterialPtr JeansMaterial(int colour);

// The shared meshes and the walk clip (tests and tools read them; do not edit them).
MeshPtr ModelBodyMesh();
MeshPtr ModelJeansMesh();
AnimationClipPtr WalkClip();

// A low-poly audience member in one colour, standing on y = 0 facing -z (turn it towards the
// runway). About 1.55 units tall.
SceneObject* BuildAudienceFigure(Transform* parent, Color colour);
// The audience's looks for its random pickers: a flat material per colour (the same pointer
// for the same colour), three figure shapes (0 is BuildAudienceFigure's) and three looping
// cheers that move a child "Sign" held over the head.
constexpr int kAudienceShapes = 3;
constexpr int kAudienceColours = 8;
Color AudienceColour(int i);  // wraps
MaterialPtr AudienceMaterial(Color colour);
MeshPtr AudienceMeshVariant(int variant);
std::vector<AnimationClipPtr> AudienceCheerClips();

// A lit runway along z: a light strip floor 2 units wide from z = -1 to z = 9 (the model
// walks it towards -z from its far end), with rows of edge lights; the floor top is y = 0.
// Audience rows fit at |x| = 1.8 (first row) and 2.6 (second row), z in 0..8.
namespace Runway {
constexpr float kHalfWidth = 1.0f;
constexpr float kNearZ = -1.0f;
constexpr float kFarZ = 9.0f;
constexpr float kRow1X = 1.8f;
constexpr float kRow2X = 2.6f;
}  // namespace Runway
SceneObject* BuildRunway(Transform* parent);

// A soft pastel studio: a curved backdrop behind the origin (at z about 2.5, rising from the
// floor) and a floor at y = 0, for the start area and the design position.
SceneObject* BuildStudioBackdrop(Transform* parent);

}  // namespace denim
