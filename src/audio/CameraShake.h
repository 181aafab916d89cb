// Jitters a camera sideways and up and down for a moment, then puts it back. The jitter runs
// as delayed calls by name (a repeat every 0.005 s and a stop after the shake time), so a
// stop cancels every repeat of its own name and no other. Reached only by authored bindings.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Camera;

class CameraShake : public Component {
 public:
  static Ref<CameraShake> instance;

  float shakeTime = 0.5f;          // seconds
  float shakeMagnetude = 0.05f;    // world units, the largest step
  Ref<Camera> mainCamera;          // none: the camera on this object, before the first frame
  float endshakeTime = 0.5f;       // seconds
  float endshakeMagnetude = 0.1f;  // world units
  Vec3 cameraInitialPosition{0, 0, 0};

  static constexpr float kRepeat = 0.005f;  // seconds between jitter steps

  void Awake() override;
  void Start() override;

  void ShakeIt();
  void WeakShake() { ShakeIt(); }
  void ShakeItDeath();
  void StartShaking();
  void StopShaking();
  void ShakeItPerFrame();

 private:
  void Record();
  void Jitter(float magnitude);
  void StartCameraShaking() { Jitter(shakeMagnetude); }
  void StopCameraShaking() { Stop("StartCameraShaking"); }
  void StartEndCameraShaking() { Jitter(endshakeMagnetude); }
  void StopEndCameraShaking() { Stop("StartEndCameraShaking"); }
  void Stop(const std::string& repeatName);
  void RepeatNow(const std::string& name, void (CameraShake::*step)());
  void StopLater(const std::string& name, void (CameraShake::*step)(), float delay);
  Sequence ShakePerFrame();
};

}  // namespace denim
