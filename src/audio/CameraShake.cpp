/*
 * Shakes the camera by saving its position in Record, adding random offsets, and writing the saved
 * position back at the end. ShakeIt, ShakeItDeath and StartShaking drive the offsets with named
 * repeating calls, while ShakeItPerFrame uses a sequence that takes one step a frame. All of them
 * share the single cameraInitialPosition.
 */
#include "audio/CameraShake.h"

#include "platform/Camera.h"
#include "platform/ContentError.h"
#include "platform/Random.h"
#include "platform/Singleton.h"

namespace denim {

Ref<CameraShake> CameraShake::instance;

void CameraShake::Awake() {
  RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate);
}

void CameraShake::Start() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
}

void CameraShake::ShakeIt() {
  Record();
  RepeatNow("StartCameraShaking", &CameraShake::StartCameraShaking);
  StopLater("StopCameraShaking", &CameraShake::StopCameraShaking, shakeTime);
}

void CameraShake::ShakeItDeath() {
  Record();
  RepeatNow("StartEndCameraShaking", &CameraShake::StartEndCameraShaking);
  StopLater("StopEndCameraShaking", &CameraShake::StopEndCameraShaking, endshakeTime);
}

void CameraShake::StartShaking() {
  Record();
  RepeatNow("StartCameraShaking", &CameraShake::StartCameraShaking);
}

// Cancels by the name that ShakeIt also uses, so it ends either kind of shake, 0.1 s after the
// call.
void CameraShake::StopShaking() {
  StopLater("StopCameraShaking", &CameraShake::StopCameraShaking, 0.1f);
}

void CameraShake::ShakeItPerFrame() {
  Record();
  StartSequence(ShakePerFrame());
}

void CameraShake::Record() {
  if (!mainCamera) throw ContentError("CameraShake has no camera");
  cameraInitialPosition = mainCamera->transform()->Position();
}

// Offsets build on the current position, so steps add up until the restore. A draw of 0.75 with
// magnitude 0.05 moves that axis by +0.025; z stays put.
void CameraShake::Jitter(float magnitude) {
  Transform* t = mainCamera.Live()->transform();
  const float u = Random::value();
  const float v = Random::value();
  t->SetPosition(t->Position() + Vec3((u * 2 - 1) * magnitude, (v * 2 - 1) * magnitude, 0));
}

void CameraShake::Stop(const std::string& repeatName) {
  CancelInvoke(repeatName);
  mainCamera.Live()->transform()->SetPosition(cameraInitialPosition);
}

void CameraShake::RepeatNow(const std::string& name, void (CameraShake::*step)()) {
  InvokeRepeating(
      name, [this, step] { (this->*step)(); }, 0, kRepeat);
}

void CameraShake::StopLater(const std::string& name, void (CameraShake::*step)(), float delay) {
  Invoke(
      name, [this, step] { (this->*step)(); }, delay);
}

// The step count follows the frame rate: with shakeTime 0.5 and frames of 0.125 s, it jitters four
// times before restoring.
Sequence CameraShake::ShakePerFrame() {
  for (float time = 0; time < shakeTime;) {
    Jitter(shakeMagnetude);
    time += Time::deltaTime();
    co_await NextFrame{};
  }
  mainCamera.Live()->transform()->SetPosition(cameraInitialPosition);
}

}  // namespace denim
