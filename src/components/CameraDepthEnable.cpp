/*
 * Copies depthTextureMode onto the camera at start and again on validation, where a camera not yet
 * set is skipped.
 */
#include "components/CameraDepthEnable.h"

#include "platform/ContentError.h"

namespace denim {

void CameraDepthEnable::Start() {
  if (!mainCamera) mainCamera = GetComponent<Camera>();
  if (!mainCamera) throw ContentError("CameraDepthEnable has no camera");
  mainCamera->depthTextureMode = depthTextureMode;
}

void CameraDepthEnable::OnValidate() {
  if (mainCamera) mainCamera->depthTextureMode = depthTextureMode;
}

}  // namespace denim
