// The game scene with its overlay live (GameUiFixture), taken to the sticker or painting
// stage through the level's own operations, with helpers to put a finger on a world point
// and to find where a placed sticker is drawn.
#pragma once

#include <glm/geometric.hpp>

#include "game/ColoringShape_Manager.h"
#include "game/LevelManager.h"
#include "game/SelectingShape_Manager.h"
#include "platform/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim::test {

class DesignStagesFixture : public GameUiFixture {
 protected:
  LevelManager& Level() { return *LevelManager::instance; }
  SelectingShape_Manager& Stickers() { return *Level().selectingShape; }
  ColoringShape_Manager& Painting() { return *Level().coloringShape; }
  Camera& Cam() { return *Camera::main; }

  void ToStickerStage() {
    LoadGame();
    Press("StartButton");
    Seconds(0.3);
    Press("NextButton");
  }
  // A sticker pressed and fixed where its preview was made; the decal made, or nullptr.
  SceneObject* PlaceSticker(int id) {
    const int before = Stickers().jeansDecalSystem->DecalCount();
    Level().OnSelectShapeButtonPressed(id);
    Frames(1);
    Level().OnDoneButtonPressed();
    if (Stickers().jeansDecalSystem->DecalCount() == before) return nullptr;
    Transform* system = Stickers().jeansDecalSystem->transform();
    return system->GetChild(system->ChildCount() - 1)->gameObject();
  }
  // On to the painting stage; the decals made so far are paint targets once it returns.
  void ToPaintStage() {
    Press("NextButton");
    Seconds(0.8);  // the field of view has widened; every WaitFrameToAdd has ended
  }

  // The pixel (bottom-left origin) where a world point is drawn.
  Vec2 ScreenOf(Vec3 world) { return Vec2(Cam().WorldToScreenPoint(world)); }
  // Where the centre of a decal's picture is drawn now.
  static Vec3 DrawnCentre(SceneObject* decal) {
    auto* r = decal->GetComponent<SkinnedMeshRenderer>();
    Mesh posed;
    r->BakeMesh(posed);
    size_t mid = 0;
    for (size_t i = 0; i < posed.uv.size(); ++i) {
      if (glm::distance(posed.uv[i], Vec2(0.5f)) < glm::distance(posed.uv[mid], Vec2(0.5f))) {
        mid = i;
      }
    }
    return decal->transform()->TransformPoint(posed.positions[mid]);
  }
};

}  // namespace denim::test
