// A full-screen picture of the scene as the alternative set-up draws it: for the capture the
// HUD and the main camera's object are hidden and `screenShotHolder` shown, then all three
// are put back. The PNG goes to the photo file in the cache folder, the one the share panel
// writes too; the tool does not share it. Its object must sit outside the HUD and the main
// camera, since hiding its owner would end the capture.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class Camera;
class Canvas;

class ScreenCaptureUtil : public Component {
 public:
  // The photo file's name in the cache folder; every capture replaces it.
  static constexpr const char* kPhotoFileName = "shared img.png";
  static std::string PhotoPath();

  Ref<Camera> mainCamera;
  Ref<Canvas> particlesCanvas;
  Ref<SceneObject> screenShotHolder;

  // A call while a capture is under way is ignored: the running one puts everything back.
  void CaptureScreen();

 private:
  Sequence TakeScreenshotAndShare();
  void WritePhoto();

  SequenceHandle capture_;
};

}  // namespace denim
