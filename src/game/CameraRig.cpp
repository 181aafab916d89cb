/*
 * Glides the camera to a target and back; startPos is whatever SetUpStartPos last stored, so call
 * it before a glide moves the camera.
 */
#include "game/CameraRig.h"

#include "platform/Camera.h"
#include "platform/Tweens.h"

namespace denim {

void CameraRig::Start() {
  SetUpStartPos();
}

void CameraRig::SetUpStartPos() {
  startPos = transform()->Position();
}

void CameraRig::MoveNearPos(Vec3 value) {
  Tweens::Move(myCam->transform(), Vec3(value.x, value.y, value.z + kNear), 0.65f);
}

void CameraRig::MoveNearTrans(Transform* value) {
  // Read once: a target that moves later is not followed.
  const Vec3 at = value->Position();
  Tweens::Move(myCam->transform(), Vec3(at.x, at.y, at.z + kNear), 0.5f);
}

void CameraRig::ReturntoOriginale() {
  Tweens::Move(myCam->transform(), startPos, 0.5f);
}

}  // namespace denim
