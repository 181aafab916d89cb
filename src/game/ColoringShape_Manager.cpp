#include "game/ColoringShape_Manager.h"

#include <cmath>

#include "game/CameraRig.h"
#include "platform/Camera.h"
#include "platform/ContentError.h"
#include "platform/World.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/Vibration.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
constexpr float kWaitBeforeDabs = 0.6f;  // seconds after a glide starts
const Vec3 kIntoScene{0, 0, -1};
}  // namespace

void ColoringShape_Manager::Start() {
  mainCamera = Camera::main;
}

void ColoringShape_Manager::StartLevelPlaying() {
  castdistance = glm::distance(mainCamera->transform()->Position(), brushHolder->Position());
  camrig->SetUpStartPos();
  brushHolder->gameObject()->SetActive(true);
  UIManager::instance->EnableColorPalete();
  currentTime = 0;
  isPlaying = true;
}

void ColoringShape_Manager::StepCompleted() {
  isPlaying = false;
  brushHolder->gameObject()->SetActive(false);
  UIManager::instance->DisableColorPalete();
}

void ColoringShape_Manager::ChangeColor(Color value) {
  brush.color = value;
  brushTopRender->OwnMaterial().color = value;
  for (const Ref<ParticleSystem>& p : brushParticles) p->SetStartColor(value);
  Vibration::Vibrate(25);
}

void ColoringShape_Manager::Update() {
  if (!isPlaying || Input::touchCount() == 0) return;
  const Touch first = Input::GetTouch(0);
  if (Input::IsPointerOverUI(first.fingerId)) return;
  touch = first;
  switch (touch.phase) {
    case TouchPhase::Began:  // the brush goes to the finger at once: a press paints what it is on
    case TouchPhase::Moved:
      FollowFinger();
      Paint();
      break;
    case TouchPhase::Stationary:
      Paint();
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      camrig->ReturntoOriginale();
      prevoiusPaint = Ref<PaintCanvas>();
      StopPainting();
      break;
  }
}

void ColoringShape_Manager::FollowFinger() {
  castdistance = glm::distance(mainCamera->transform()->Position(), brushHolder->Position());
  newPos = mainCamera->ScreenToWorldPoint(Vec3(touch.position, castdistance));
  const Vec3 at = brushHolder->Position();
  brushHolder->SetPosition(Vec3(newPos.x, newPos.y, at.z));
}

// Where the close-up glide aims: as near the target as the rig goes (kNear in front of its
// middle), on the line from the camera through the brush. The camera keeps its rotation, so
// sliding along that line keeps the brush, and the sticker under it, under the finger; aiming
// at the target's middle instead would slide the sticker to the middle of the screen.
Vec3 ColoringShape_Manager::GlideAim(Vec3 targetMiddle) const {
  const Vec3 from = mainCamera->transform()->Position(), brushAt = brushHolder->Position();
  const float endZ = targetMiddle.z + CameraRig::kNear;
  const float along = (endZ - from.z) / (brushAt.z - from.z);
  // Any point of that line will do, back or forth, short of the brush itself.
  if (!std::isfinite(along) || along >= 1) return targetMiddle;
  const Vec3 end = from + along * (brushAt - from);
  return end - Vec3(0, 0, CameraRig::kNear);
}

void ColoringShape_Manager::Paint() {
  if (!Physics::Raycast(brushHolder->Position(), kIntoScene, hitInfo)) {
    PausePaintSound();
    return;
  }
  Transform* parent = hitInfo.object ? hitInfo.object->transform()->Parent() : nullptr;
  paintObject = parent ? parent->gameObject()->GetComponent<PaintCanvas>() : nullptr;
  if (!paintObject) {
    StopParticles();
    PausePaintSound();
    return;
  }
  if (paintObject != prevoiusPaint) {
    prevoiusPaint = paintObject;
    auto* skinned = paintObject->gameObject()->GetComponent<SkinnedMeshRenderer>();
    if (!skinned) throw ContentError(paintObject->gameObject()->name + " has no skinned mesh");
    camrig->MoveNearPos(GlideAim(skinned->WorldBounds().Center()));
    canPaint = false;
    StartSequence(WaitCanPaint());
  }
  if (canPaint) {
    paintObject->Paint(brush, hitInfo.textureCoord2);
    StartPaintSound();
  }
  currentTime += Time::deltaTime();
  if (currentTime >= stepTime) UIManager::instance->ActivateNextButton();
}

Sequence ColoringShape_Manager::WaitCanPaint() {
  co_await Seconds{kWaitBeforeDabs};
  canPaint = true;
  PlayParticles();
}

void ColoringShape_Manager::StopPainting() {
  canPaint = false;
  StopParticles();
  PausePaintSound();
}

void ColoringShape_Manager::StartPaintSound() {
  // Paint comes here every painting frame; the flag lets only the first through to Play until a
  // pause clears it.
  if (audioPlaying) return;
  audioPlaying = true;
  paintAudio->Play();
}

void ColoringShape_Manager::PausePaintSound() {
  audioPlaying = false;
  paintAudio->Pause();
}

void ColoringShape_Manager::PlayParticles() {
  for (const Ref<ParticleSystem>& p : brushParticles) p->Play();
}

void ColoringShape_Manager::StopParticles() {
  for (const Ref<ParticleSystem>& p : brushParticles) p->Stop();
}

}  // namespace denim
