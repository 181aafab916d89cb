// The painting stage's camera glide: close to a paint target, and back where the stage began.
// Each call starts a new position tween (default ease); none is ever stopped, and the camera
// keeps its rotation.
#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Camera;

class CameraRig : public Component {
 public:
  static constexpr float kNear = 0.5f;  // world units in front of a target along +z

  Ref<Camera> myCam;
  Vec3 startPos{0, 0, 0};  // where ReturntoOriginale takes the camera

  void Start() override;

  // startPos = this object's world position (the rig sits on the camera's object).
  void SetUpStartPos();
  // To (x, y, z + kNear) of `value` over 0.65 s.
  void MoveNearPos(Vec3 value);
  // To (x, y, z + 0.5) of `value`'s world position over 0.5 s.
  void MoveNearTrans(Transform* value);
  // Back to startPos over 0.5 s.
  void ReturntoOriginale();
};

}  // namespace denim
