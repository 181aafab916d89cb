// The brush painting stage: a 3D brush follows the finger (from the touch-down on), a ray from
// it along world -z finds a paint target, the camera glides close to it keeping it under the
// finger, and after 0.6 s every frame paints a dab of the chosen colour at the hit's second-UV
// coordinate. After `stepTime` seconds of brush time over paint targets the next button shows.
#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/physics/Physics.h"
#include "platform/render/PaintCanvas.h"

namespace denim {

class AudioSource;
class Camera;
class CameraRig;
class MeshRenderer;
class ParticleSystem;

class ColoringShape_Manager : public Component {
 public:
  Ref<Transform> brushHolder;  // the brush; the ray starts at its position
  Ref<MeshRenderer> brushTopRender;
  std::vector<Ref<ParticleSystem>> brushParticles;
  Ref<CameraRig> camrig;
  float stepTime = 5;  // seconds of brush time over paint targets before next shows
  float currentTime = 0;
  Brush brush;
  Ref<AudioSource> paintAudio;
  Ref<Camera> mainCamera;
  RaycastHit hitInfo;
  Ref<PaintCanvas> paintObject;
  Ref<PaintCanvas> prevoiusPaint;
  Touch touch;
  Vec3 newPos{0, 0, 0};
  float castdistance = 0;  // world units, camera to brush
  bool isPlaying = false;
  bool canPaint = false;
  bool audioPlaying = false;

  void Start() override;
  void Update() override;

  void StartLevelPlaying();
  void StepCompleted();
  void ChangeColor(Color value);

 private:
  void FollowFinger();
  Vec3 GlideAim(Vec3 targetMiddle) const;
  void Paint();
  void StopPainting();
  void StartPaintSound();
  void PausePaintSound();
  void PlayParticles();
  void StopParticles();
  Sequence WaitCanPaint();
};

}  // namespace denim
