// `shot FILE` through the headless runner on a real offscreen GL context.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
#include "support/FileTestSupport.h"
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

  int RunScript(const std::string& text, std::string& failure,
                std::function<void(World&)> afterFrame = nullptr) {
    Options o;
    o.headless = true;
    o.width = 96;
    o.height = 160;
    o.script = "shots.txt";
    o.scene = "demo";
    Camera::SetScreenSize(o.width, o.height);
    ScriptError se;
    std::optional<Script> script = ParseScript(text, se);
    EXPECT_TRUE(script) << se.message;
    RunnerServices s;
    s.attach = [&](World& w) { renderer->Attach(w); };
    s.shot = [&](const std::string& f) { return WriteShot(*renderer, f); };
    s.afterFrame = std::move(afterFrame);
    HeadlessRunner runner(o, s);
    const int status = runner.Run(*script);
    failure = runner.Failure();
    return status;
  }

  // Dumps every frame of a short run into `frames`.
  int RunDump(FrameDump& dump, std::string& failure) {
    return RunScript("0.1 quit\n", failure, [&](World& w) {
      if (w.frameCount > 0) dump.Write(*renderer, w.frameCount);
    });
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
  ASSERT_EQ(files.size(), 1u) << "the shot's file event";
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

// A symlink planted where a frame goes, or where the old dump put its temporary file, is
// replaced, never written through; the dump is no game file, so the trace does not show it.
TEST_F(ShotTest, AFrameDumpNeverWritesThroughAPlantedSymlink) {
  const std::string frames = (dir / "frames").string();
  const std::string victim = (dir / "victim.txt").string();
  FrameDump dump;
  ASSERT_TRUE(dump.Open(frames)) << dump.Error();
  test::WriteFile(victim, "keep me");
  for (const char* name : {"/frame_000001.png", "/frame_000002.png.tmp"}) {
    ASSERT_EQ(::symlink(victim.c_str(), (frames + name).c_str()), 0);
  }
  std::string failure;
  ASSERT_EQ(RunDump(dump, failure), 0) << failure;
  EXPECT_FALSE(dump.Failed()) << dump.Error();
  EXPECT_GT(dump.Written(), 3);
  EXPECT_EQ(test::ReadFile(victim), "keep me");
  EXPECT_FALSE(test::IsSymlink(frames + "/frame_000001.png"));
  std::string bytes;
  ASSERT_TRUE(Files::ReadAll(frames + "/frame_000001.png", bytes));
  auto png = DecodePng(bytes);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), 96);
  EXPECT_TRUE(Trace::Events("file").empty());
}

TEST_F(ShotTest, AFrameDumpThatCannotWriteSaysSoOnce) {
  // A folder that cannot be made fails before the first frame.
  test::WriteFile((dir / "a-file").string(), "x");
  FrameDump dump;
  EXPECT_FALSE(dump.Open((dir / "a-file" / "frames").string()));
  EXPECT_NE(dump.Error().find("a-file/frames"), std::string::npos) << dump.Error();

  // A write that fails mid-run is said once, and no more frames are tried.
  ASSERT_TRUE(dump.Open((dir / "frames").string()));
  test::FaultOps ops;
  ops.fault = test::Fault::Open;
  ops.err = ENOSPC;
  test::ScopedOps scoped(&ops);
  std::string failure;
  ASSERT_EQ(RunDump(dump, failure), 0) << failure;
  EXPECT_TRUE(dump.Failed());
  EXPECT_EQ(dump.Written(), 0);
  const auto errors = Trace::Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("No space left"), std::string::npos);
}

}  // namespace
}  // namespace denim
