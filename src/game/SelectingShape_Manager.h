// The sticker placement stage: a sticker press puts a preview on the jeans, the player drags
// it with one finger, and done turns it into a lasting skinned decal that walks with the
// jeans. Three states: closed (not isPlaying), choosing (isPlaying, no preview) and placing
// (isPlaying and hasDecal).
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/World.h"
#include "platform/render/SkinnedDecalSystem.h"
#include "platform/render/Texture.h"

namespace denim {

class Camera;
class DecalProjector;

// The stickers by id; no operation reads it, the authored chooser follows it.
namespace StickersNames {
enum Value : int { fire = 0, flower = 1, lollipop = 2, planet = 3, star = 4, strawberry = 5 };
}

class SelectingShape_Manager : public Component {
 public:
  Ref<SceneObject> targetMesh;  // the jeans: their skinned mesh, parent of every preview
  Ref<SkinnedDecalSystem> jeansDecalSystem;
  Template decalObjectPrefab;           // the preview: an object with a DecalProjector
  std::vector<TexturePtr> decalAssets;  // the preview picture of each sticker id
  std::vector<DecalType> decals;        // the lasting decal of each sticker id (modulo)
  int lastId = 0;
  bool isPlaying = false;
  bool hasDecal = false;
  bool lastDropMissed = false;  // the last done press found no jeans under the sticker
  Ref<Camera> mainCamera;
  Ref<DecalProjector> previewProjector;
  float castdistance = 0;  // world units, camera to preview: the depth of the drag plane
  Vec3 newPos{0, 0, 0};
  Vec3 offset{0, 0, 0};  // the grab offset; y stays 0
  Touch touch;

  void Start() override;
  void Update() override;

  void StartStepPlaying();
  void SpawnPrefabFromDecalAsset(int id);
  void DoneButtonPressed();
  void StepCompleted();

 private:
  Transform* Preview() const;
  Vec3 UnderFinger() const;

  Ref<SceneObject> preview_;  // the preview's root object; the projector may sit on a child
};

}  // namespace denim
