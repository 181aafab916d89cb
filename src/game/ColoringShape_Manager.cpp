/*
 * Turns touches into paint while isPlaying is set. Update moves the brush and calls Paint, which
 * casts the ray, looks up the canvas and paints once canPaint is true. A canvas other than the
 * previous one clears canPaint and starts both a camera glide and the wait that sets it again.
 * StartLevelPlaying has to run before any of this, as it stores the position the camera returns
 * to.
 */
#include "game/ColoringShape_Manager.h"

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
    case TouchPhase::Began:
      break;
    case TouchPhase::Moved: {
      // Measured again on each move, because a camera glide changes the gap to the brush and the
      // conversion below needs the current one.
      castdistance = glm::distance(mainCamera->transform()->Position(), brushHolder->Position());
      newPos = mainCamera->ScreenToWorldPoint(Vec3(touch.position, castdistance));
      const Vec3 at = brushHolder->Position();
      // The brush keeps its z, so it slides in one plane and the ray starts at a constant depth.
      brushHolder->SetPosition(Vec3(newPos.x, newPos.y, at.z));
      Paint();
      break;
    }
    case TouchPhase::Stationary:
      Paint();
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      camrig->ReturntoOriginale();
      // Forgetting the canvas makes the next touch on the same one count as new, so the camera
      // glides in again.
      prevoiusPaint = Ref<PaintCanvas>();
      StopPainting();
      break;
  }
}

void ColoringShape_Manager::Paint() {
  if (!Physics::Raycast(brushHolder->Position(), kIntoScene, hitInfo)) {
    PausePaintSound();
    return;
  }
  // The collider is a child of the painted object, as LevelManager builds it, so the canvas is
  // looked up on the hit object's parent.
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
    camrig->MoveNearPos(skinned->WorldBounds().Center());
    // No dabs land until WaitCanPaint has run its 0.6 s.
    canPaint = false;
    StartSequence(WaitCanPaint());
  }
  if (canPaint) {
    paintObject->Paint(brush, hitInfo.textureCoord2);
    StartPaintSound();
  }
  // Time adds up over separate strokes and includes the wait before dabs: 2 s on one target and 3
  // s on another reach a stepTime of 5.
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
