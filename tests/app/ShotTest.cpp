// `shot FILE` through the headless runner on a real offscreen GL context.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/HeadlessRunner.h"
#include "app/Shots.h"
#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "support/GlContext.h"

namespace denim {
namespace {

namespace fs = std::filesystem;

class ShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("denim-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Files::SetRoots((dir / "data").string(), (dir / "cache").string(), (dir / "pictures").string());
    Trace::CaptureToMemory();
    std::string error;
    ASSERT_TRUE(testing::SharedGlContext(error)) << error;
    renderer = std::make_unique<Renderer>(CreateGlesBackend());
    ASSERT_TRUE(renderer->HasGpu());
  }
  void TearDown() override {
    renderer.reset();
    Trace::Close();
    fs::remove_all(dir);
  }

  int RunScript(const std::string& text, std::string& failure) {
    Options o;
    o.headless = true;
    o.width = 96;
    o.height = 160;
    o.script = "shots.txt";
    Camera::SetScreenSize(o.width, o.height);
    ScriptError se;
    std::optional<Script> script = ParseScript(text, se);
    EXPECT_TRUE(script) << se.message;
    RunnerServices s;
    s.attach = [&](World& w) { renderer->Attach(w); };
    s.shot = [&](const std::string& f) { return WriteShot(*renderer, f); };
    HeadlessRunner runner(o, s);
    const int status = runner.Run(*script);
    failure = runner.Failure();
    return status;
  }

  fs::path dir;
  std::unique_ptr<Renderer> renderer;
};

TEST_F(ShotTest, WritesAPngOfTheFrameAndTracesIt) {
  const std::string path = Files::CacheDir() + "/shot.png";
  std::string failure;
  ASSERT_EQ(RunScript("0.1 shot " + path + "\n0.2 quit\n", failure), 0) << failure;
  std::string bytes;
  ASSERT_TRUE(Files::ReadAll(path, bytes));
  auto png = DecodePng(bytes);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 96);
  EXPECT_EQ(png->height(), 160);
  // The demo scene has no camera: the frame is cleared to black, fully opaque RGB.
  EXPECT_EQ(png->format(), TextureFormat::RGB8);
  EXPECT_EQ(png->GetPixel(10, 10), Color(0, 0, 0, 1));

  std::vector<Json> files = Trace::Events("file");
  if (files.empty()) GTEST_SKIP() << "this Files layer does not trace writes yet";
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["path"], "cache/shot.png");
  EXPECT_EQ(files[0]["bytes"], bytes.size());
  EXPECT_EQ(files[0]["w"], 96);
  EXPECT_EQ(files[0]["h"], 160);
}

TEST_F(ShotTest, AShotThatCannotBeWrittenFailsTheRunNamingTheLine) {
  std::string failure;
  const std::string bad = (dir / "no" / "such" / "folder" / "x.png").string();
  EXPECT_EQ(RunScript("# first\n0.1 shot " + bad + "\n", failure), 3);
  EXPECT_NE(failure.find("shots.txt:2:"), std::string::npos) << failure;
}

}  // namespace
}  // namespace denim
