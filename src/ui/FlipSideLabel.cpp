#include "ui/FlipSideLabel.h"

#include "game/CharcterHolder.h"
#include "game/LevelManager.h"
#include "platform/Camera.h"
#include "platform/Transform.h"
#include "platform/ui/Text.h"

namespace denim {


void FlipSideLabel::Start() {
  // The scene builds the model after the HUD: an unset model is the level's.
  if (!model && LevelManager::instance && LevelManager::instance->charcterHolder) {
    model = LevelManager::instance->charcterHolder->transform();
  }
  LateUpdate();
}

const char* FlipSideLabel::SideFor(Vec3 face, Vec3 toCamera) {
  return face.x * toCamera.x + face.z * toCamera.z >= 0 ? "Front" : "Back";
}

void FlipSideLabel::LateUpdate() {
  if (!model || !label || !Camera::main) return;
  // She faces -z in her own space.
  const Vec3 face = model->Rotation() * Vec3(0, 0, -1);
  const Vec3 toCamera = Camera::main->transform()->Position() - model->Position();
  const char* side = SideFor(face, toCamera);
  if (label->text != side) label->SetText(side);
}

}  // namespace denim
