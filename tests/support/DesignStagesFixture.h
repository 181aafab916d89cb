// The game scene with its overlay live (GameUiFixture), taken to the sticker or painting
// stage through the level's own operations, with helpers to put a finger on a world point
// and to find where a placed sticker is drawn.
#pragma once

#include <glm/geometric.hpp>

#include <cmath>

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
  // Where the centre of a decal's picture is drawn now: the point of the posed decal mesh
  // at picture coordinate (0.5, 0.5).
  static Vec3 DrawnCentre(SceneObject* decal) {
    auto* r = decal->GetComponent<SkinnedMeshRenderer>();
    Mesh posed;
    r->BakeMesh(posed);
    const Vec2 c(0.5f);
    for (size_t i = 0; i + 2 < posed.indices.size(); i += 3) {
      const uint32_t i0 = posed.indices[i], i1 = posed.indices[i + 1], i2 = posed.indices[i + 2];
      const Vec2 a = posed.uv[i0], e1 = posed.uv[i1] - a, e2 = posed.uv[i2] - a, d = c - a;
      const float det = e1.x * e2.y - e1.y * e2.x;
      if (std::abs(det) < 1e-12f) continue;
      const float u = (d.x * e2.y - d.y * e2.x) / det, v = (e1.x * d.y - e1.y * d.x) / det;
      if (u < 0 || v < 0 || u + v > 1) continue;
      const Vec3 p =
          posed.positions[i0] * (1 - u - v) + posed.positions[i1] * u + posed.positions[i2] * v;
      return decal->transform()->TransformPoint(p);
    }
    return decal->transform()->TransformPoint(posed.positions.empty() ? Vec3(0)
                                                                      : posed.positions[0]);
  }
};

}  // namespace denim::test
