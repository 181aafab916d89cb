// Sets a camera's depth-texture mode before the first frame.
#pragma once

#include <cstdint>

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class CameraDepthEnable : public Component {
 public:
  Ref<Camera> mainCamera;                 // none: the camera on this object
  uint8_t depthTextureMode = kDepthNone;  // DepthTextureMode flags

  void Start() override;
  // Applies the setting again; for a tool that changes it while the scene is edited.
  void OnValidate();
};

}  // namespace denim
