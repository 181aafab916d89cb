/*
 * Lets the player place one sticker at a time. SpawnPrefabFromDecalAsset makes a preview under the
 * jeans and fixes the drag depth, Update moves it with the first finger, and DoneButtonPressed
 * casts it onto the jeans as a decal and removes the preview. hasDecal gates the dragging, and
 * lastDropMissed tells LevelManager how the drop ended.
 */
#include "game/SelectingShape_Manager.h"

#include <string>

#include "game/LevelManager.h"
#include "platform/Camera.h"
#include "platform/ContentError.h"
#include "platform/Log.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/Vibration.h"
#include "ui/StickerReturn.h"
#include "ui/UIManager.h"

namespace denim {

void SelectingShape_Manager::Start() {
  mainCamera = Camera::main;
}

Transform* SelectingShape_Manager::Preview() const {
  return preview_ ? preview_->transform() : nullptr;
}

Vec3 SelectingShape_Manager::UnderFinger() const {
  return mainCamera->ScreenToWorldPoint(Vec3(touch.position, castdistance));
}

void SelectingShape_Manager::Update() {
  if (!isPlaying || !hasDecal || Input::touchCount() == 0) return;
  const Touch first = Input::GetTouch(0);
  if (Input::IsPointerOverUI(first.fingerId)) return;
  touch = first;
  switch (touch.phase) {
    case TouchPhase::Ended:
      UIManager::instance->ActivateDoneButton();
      Vibration::Vibrate(50);
      break;
    case TouchPhase::Began: {
      Vibration::Vibrate(50);
      newPos = UnderFinger();
      Transform* preview = Preview();
      if (!preview) break;
      const Vec3 at = preview->Position();
      // Keeps the grab point in x and z, while the height follows the finger. With the preview at
      // (1, 2, 3) and the finger at (0.5, 1.5, 3) the offset is (0.5, 0, 0), so the next move puts
      // the preview at the finger's own y.
      offset = Vec3(at.x - newPos.x, 0, at.z - newPos.z);
      previewProjector->Rebuild();
      break;
    }
    case TouchPhase::Moved: {
      newPos = UnderFinger();
      Transform* preview = Preview();
      if (!preview) break;
      preview->SetPosition(newPos + offset);
      previewProjector->Rebuild();
      break;
    }
    case TouchPhase::Stationary:
    case TouchPhase::Canceled:
      break;
  }
}

void SelectingShape_Manager::StartStepPlaying() {
  isPlaying = true;
  UIManager::instance->EnableSelectingShape();
}

void SelectingShape_Manager::SpawnPrefabFromDecalAsset(int id) {
  // An id without a picture is an authoring error: nothing is made.
  if (id < 0 || id >= static_cast<int>(decalAssets.size())) {
    throw ContentError("sticker id " + std::to_string(id) + " outside decalAssets");
  }
  if (!decalObjectPrefab) throw ContentError("decalObjectPrefab is missing");
  SceneObject* preview = Instantiate(decalObjectPrefab, targetMesh->transform());
  const float y = LevelManager::instance->GetCharcterModelRotation().y;
  // The preview's local yaw follows the model's: a model at 180 degrees gives 0, one at 90 gives
  // -90.
  preview->transform()->SetLocalEulerAngles({0, y - 180, 0});
  auto* projector = preview->GetComponentInChildren<DecalProjector>();
  if (!projector) {
    // The instance already hangs under the jeans, so it is removed before the throw; preview_ and
    // hasDecal are still unchanged.
    Destroy(preview);
    throw ContentError("decalObjectPrefab has no DecalProjector");
  }
  previewProjector = projector;
  preview_ = preview;
  projector->picture = decalAssets[static_cast<size_t>(id)];
  projector->skinnedMeshes = {
      Ref<SkinnedMeshRenderer>(targetMesh->GetComponent<SkinnedMeshRenderer>())};
  projector->Rebuild();
  castdistance =
      glm::distance(mainCamera->transform()->Position(), preview->transform()->Position());
  hasDecal = true;
  UIManager::instance->DisableSelectingShape();
  UIManager::instance->DeActivateNextButton();
  lastId = id;
  UIManager::instance->ChangeFlipButtonState(false);
}

void SelectingShape_Manager::DoneButtonPressed() {
  // State and buttons are reset first, so they are right even when there is no preview and the
  // method returns early.
  hasDecal = false;
  lastDropMissed = false;
  UIManager::instance->ActivateNextButton();
  UIManager::instance->EnableSelectingShape();
  UIManager::instance->ChangeFlipButtonState(true);
  Transform* preview = Preview();
  if (!preview) return;
  const Vec3 screen = mainCamera->WorldToScreenPoint(preview->Position());
  // The ray runs from the camera through the preview's screen point, so the decal lands where the
  // player sees the sticker, whatever the preview's depth.
  const Ray ray = mainCamera->ScreenPointToRay(Vec2(screen));
  if (decals.empty()) throw ContentError("decals is empty: no decal type for the sticker");
  // Spawning checks the id against decalAssets, not against this list, so the modulo keeps it in
  // range: id 5 with 4 types uses type 1.
  const DecalType& type = decals[static_cast<size_t>(lastId) % decals.size()];
  SceneObject* made =
      jeansDecalSystem->CreateDecal(type, ray.origin, ray.direction, mainCamera->transform()->Up());
  lastDropMissed = made == nullptr;
  if (!made) {
    Log::Line("the sticker missed the jeans; no decal made");
    if (StickerReturn::instance) StickerReturn::instance->FlyBack(lastId, Vec2(screen));
  }
  // The preview goes whether or not a decal was made.
  Destroy(preview_.Get());
  preview_ = Ref<SceneObject>();
  previewProjector = Ref<DecalProjector>();
}

void SelectingShape_Manager::StepCompleted() {
  isPlaying = false;
  hasDecal = false;
  UIManager::instance->DisableSelectingShape();
}

}  // namespace denim
