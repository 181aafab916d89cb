#include "services/ScreenCaptureUtil.h"

#include <memory>

#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/World.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
// Seconds of game time the alternative set-up gets to settle before the read-back.
constexpr float kSettleSeconds = 0.075f;
}  // namespace

std::string ScreenCaptureUtil::PhotoPath() {
  return Files::CacheDir() + "/" + kPhotoFileName;
}

void ScreenCaptureUtil::CaptureScreen() {
  if (IsSequenceRunning(capture_)) return;
  capture_ = StartSequence(TakeScreenshotAndShare());
}

Sequence ScreenCaptureUtil::TakeScreenshotAndShare() {
  const Ref<SceneObject> hud(UIManager::instance->gameObject());
  co_await NextFrame{};
  co_await NextFrame{};
  hud->SetActive(false);
  // The main camera goes before the holder shows, so the holder's own camera becomes the
  // one the scene renders through.
  mainCamera->gameObject()->SetActive(false);
  screenShotHolder->SetActive(true);
  co_await EndOfFrame{};
  co_await NextFrame{};
  co_await Seconds{kSettleSeconds};
  co_await EndOfFrame{};
  WritePhoto();
  co_await NextFrame{};
  hud->SetActive(true);
  screenShotHolder->SetActive(false);
  mainCamera->gameObject()->SetActive(true);
  particlesCanvas->worldCamera = mainCamera;
}

void ScreenCaptureUtil::WritePhoto() {
  const Vec2 screen = Camera::ScreenSize();
  const int width = static_cast<int>(screen.x);
  const int height = static_cast<int>(screen.y);
  auto texture = std::make_unique<Texture>(width, height, TextureFormat::RGB8, false);
  texture->name = "ScreenCapture";  // black until read back: a run without GL writes black
  if (Renderer* renderer = Renderer::Current()) {
    renderer->ReadPixels(*texture, PixelRect{0, 0, width, height});
  }
  std::string png;
  if (EncodePng(*texture, png)) {
    WriteOptions options;
    options.pngWidth = width;
    options.pngHeight = height;
    options.mode = 0600;  // as the share panel's: the player's photo is theirs until shared
    Files::WriteAtomic(PhotoPath(), png, options);
  }
  texture.reset();  // a screen-sized texture is not kept a frame longer than needed
}

}  // namespace denim
