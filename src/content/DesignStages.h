// The authored pieces of the sticker and painting stages: the sticker preview template, the
// lasting decal types, the decal system on the jeans, the 3D brush with its spray and sound,
// and the camera rig. BuildDesignStages wires them into the two stage managers.
#pragma once

#include <vector>

#include "platform/World.h"
#include "platform/render/SkinnedDecalSystem.h"

namespace denim {

class Camera;
class ColoringShape_Manager;
class SelectingShape_Manager;
class SkinnedMeshRenderer;
class Transform;

namespace DesignStages {
// Where a new sticker preview sits under the jeans: on the front of her left thigh (the
// model faces -z in her own space). The preview's rotation is set by the stage.
inline constexpr Vec3 kPreviewAt{0.085f, 0.70f, -0.09f};
// The sticker's width and height on the cloth, world units.
inline constexpr float kStickerSize = 0.13f;
// How far in front of the model's front the brush tip hovers, world units along +z of the
// design position (between the jeans and the camera's glide, 0.5 in front of a target).
inline constexpr float kBrushFront = 0.16f;
// The brush palette, in PaintColorN order; the first is the brush's colour before a pick.
inline constexpr int kPaintColorCount = 8;
Color PaintColor(int i);
}  // namespace DesignStages

// The preview template: "StickerPreview" (placed by kPreviewAt) holding "Projector", turned
// to face the way the preview looks, with a DecalProjector deep enough to reach the thigh
// from either side.
Template StickerPreviewTemplate();
// One lasting decal type a sticker, in sticker id order.
std::vector<DecalType> StickerDecalTypes();

struct DesignStageParts {
  SkinnedDecalSystem* decals = nullptr;
  SceneObject* brush = nullptr;
};

// Builds the decal system on `jeans`, the brush in front of the model at `modelFront` (world),
// the rig on `camera`, and fills the managers' authored fields. The decal hook is left to the
// scene.
DesignStageParts BuildDesignStages(SelectingShape_Manager& stickers,
                                   ColoringShape_Manager& painting, SkinnedMeshRenderer& jeans,
                                   Camera& camera, Vec3 modelFront);

}  // namespace denim
