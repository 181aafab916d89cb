// The alternative set-up of the screen capture tool: a camera that frames the model full
// length from the front, and a frame over it with the game's name. Hidden but for a capture.
#pragma once

namespace denim {

class Camera;
class ScreenCaptureUtil;
class Transform;

// `model`: the model's root, which the set-up follows. The tool itself sits at the scene's
// root, outside the HUD and the main camera.
ScreenCaptureUtil* BuildScreenCapture(Camera* mainCamera, Transform* model);

}  // namespace denim
