/*
 * Looks up the main camera's transform once, so LateUpdate does not follow a later change of
 * Camera::main.
 */
#include "components/BillBoard.h"

#include "platform/Camera.h"
#include "platform/ContentError.h"

namespace denim {

void BillBoard::Start() {
  if (!Camera::main) throw ContentError("BillBoard: no main camera");
  mainCAmera = Camera::main->transform();
}

void BillBoard::LateUpdate() {
  if (!mainCAmera) return;
  transform()->LookAt(mainCAmera->Position(), Vec3(0, 1, 0));
}

}  // namespace denim
