#include "services/ScreenCaptureUtil.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameUiFixture;

class ScreenCapture : public GameUiFixture {
 protected:
  ScreenCaptureUtil& Tool() {
    auto* t = world.FindComponent<ScreenCaptureUtil>(true);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  SceneObject* Hud() { return UIManager::instance->gameObject(); }
  SceneObject* CameraObject() { return Tool().mainCamera->gameObject(); }

  // Runs a capture to its end; returns the frame (counted from the call) at which the photo
  // was written, or -1.
  int Capture() {
    const size_t files = Count("file");
    Tool().CaptureScreen();
    for (int frame = 1; frame <= 60; ++frame) {
      Frames(1);
      if (Count("file") > files && written < 0) {
        written = frame;
        // The frame of the read-back: the set-up is up, the HUD and the main camera are not.
        hudDuring = Hud()->activeSelf();
        cameraDuring = CameraObject()->activeSelf();
        holderDuring = Tool().screenShotHolder->activeSelf();
        mainDuring = Camera::main.Get();
      }
    }
    return written;
  }
  std::shared_ptr<Texture> Photo(size_t& bytes) {
    std::string png;
    EXPECT_TRUE(Files::ReadAll(ScreenCaptureUtil::PhotoPath(), png));
    bytes = png.size();
    if (const char* dump = std::getenv("DENIM_DUMP_DIR")) {
      std::ofstream(std::string(dump) + "/screen_capture_" + std::to_string(bytes) + ".png",
                    std::ios::binary)
          << png;
    }
    return DecodePng(png);
  }
  void ExpectPutBack() {
    EXPECT_TRUE(Hud()->activeSelf());
    EXPECT_TRUE(CameraObject()->activeSelf());
    EXPECT_EQ(Camera::main.Get(), Tool().mainCamera.Get());
    EXPECT_FALSE(Tool().screenShotHolder->activeSelf());
    EXPECT_EQ(Tool().particlesCanvas->worldCamera.Get(), Tool().mainCamera.Get());
  }

  int written = -1;
  bool hudDuring = true, cameraDuring = true, holderDuring = false;
  Camera* mainDuring = nullptr;
};

// Drawn on the offscreen GL context, so the read-back sees a rendered frame.
class DrawnScreenCapture : public ScreenCapture {
 protected:
  void SetUp() override { Open(true); }
};

TEST_F(DrawnScreenCapture, WritesTheSetUpFullScreenAndPutsTheHudAndCameraBack) {
  LoadGame();
  Seconds(0.5);
  ASSERT_GT(Capture(), 0);
  EXPECT_FALSE(hudDuring);
  EXPECT_FALSE(cameraDuring);
  EXPECT_TRUE(holderDuring);
  ASSERT_NE(mainDuring, nullptr);
  EXPECT_EQ(mainDuring->gameObject()->name, "ScreenShotCamera");
  ExpectPutBack();

  size_t bytes = 0;
  std::shared_ptr<Texture> photo = Photo(bytes);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width(), kWidth);
  EXPECT_EQ(photo->height(), kHeight);
  const Json file = Trace::Events("file").back();
  EXPECT_EQ(file["path"], "cache/shared img.png");
  EXPECT_EQ(file["bytes"], bytes);
  EXPECT_EQ(file["w"], kWidth);
  EXPECT_EQ(file["h"], kHeight);
  // The photo holds the set-up's title card, white, where the HUD has its level label.
  const Color title = photo->GetPixel(kWidth / 2, kHeight - 14);
  EXPECT_GT(title.r, 0.95f);
  EXPECT_GT(title.g, 0.95f);
  EXPECT_GT(title.b, 0.95f);
}

TEST_F(ScreenCapture, APhoneSizedScreenGivesAPhoneSizedPhotoAndASecondCallWaits) {
  Camera::SetScreenSize(1080, 1920);
  LoadGame();
  Tool().CaptureScreen();  // the second call, while the first runs, is ignored
  ASSERT_GT(Capture(), 0);
  EXPECT_EQ(Count("file"), 1u);
  ExpectPutBack();
  size_t bytes = 0;
  std::shared_ptr<Texture> photo = Photo(bytes);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->width(), 1080);
  EXPECT_EQ(photo->height(), 1920);
  EXPECT_EQ(photo->format(), TextureFormat::RGB8);
  // A later capture replaces the file; the photo is the player's alone, as the share panel's.
  ASSERT_EQ(::chmod(ScreenCaptureUtil::PhotoPath().c_str(), 0644), 0);
  written = -1;
  ASSERT_GT(Capture(), 0);
  EXPECT_EQ(Count("file"), 2u);
  EXPECT_TRUE(Errors().empty());
  struct stat st {};
  ASSERT_EQ(::stat(ScreenCaptureUtil::PhotoPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace denim
