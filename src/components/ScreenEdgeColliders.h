// 2D edge colliders along the screen's border, at the camera's near clipping distance. When
// created it puts a trigger edge tagged "end" along the bottom; the other builders are there
// for scene events.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Camera;
class SceneObject;

class ScreenEdgeColliders : public Component {
 public:
  Ref<Camera> camera;  // the scene's main camera, taken when created

  void Awake() override;

  // Four untagged edges at the top level: "upperEdge", "lowerEdge", "leftEdge", "rightEdge".
  void GenerateCollidersAcrossScreen();
  // A closed outline of the screen on this object's own edge collider; the main camera must
  // be orthographic.
  void AddCollider();

 private:
  void GenrateBottomColliderOnly();
  // Bottom-left and top-right of the screen in the world, at the near clipping distance.
  void Corners(Vec3& bottomLeft, Vec3& topRight) const;
  static SceneObject* Edge(const char* name, Vec2 p0, Vec2 p1);
};

}  // namespace denim
