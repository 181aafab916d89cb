// The sandbox scene rendered on a real offscreen GL context and read back, its HUD hit-tested
// and pressed, the camera's conversions, and the `denim` binary running it from a script.
#include "content/SandboxScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "content/Scenes.h"
#include "content/UiBuild.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/FileTestSupport.h"
#include "support/GlContext.h"
#include "support/RunDenim.h"

namespace denim {
namespace {

// 9:16 like the phone, small for speed, inside the shared context's 256 px surface.
constexpr int kWidth = 144;
constexpr int kHeight = 256;
constexpr double kDt = 1.0 / 60;

bool Near(Color a, Color b, float tol) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string Show(Color c) {
  std::ostringstream s;
  s << "(" << c.r * 255 << ", " << c.g * 255 << ", " << c.b * 255 << ")";
  return s.str();
}

class SandboxSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(testing::SharedGlContext(error)) << error;
    Camera::SetScreenSize(kWidth, kHeight);
    Input::Reset();
    Trace::CaptureToMemory();
    renderer = std::make_unique<Renderer>(CreateGlesBackend());
    ASSERT_TRUE(renderer->HasGpu());
    world = std::make_unique<World>();
    ui = std::make_unique<UiSystem>(*world);
    renderer->Attach(*world);
    renderer->SetUiSource([this](UiDrawList& list) { ui->BuildDrawList(list); });
    RegisterScenes();
    const int index = World::SceneIndex("sandbox");
    ASSERT_EQ(index, 1);
    world->LoadSceneNow(index);
    Frames(3);
  }
  void TearDown() override {
    world.reset();
    ui.reset();
    renderer.reset();
    Input::Reset();
    Trace::Close();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step(kDt);
  }
  Color PixelAt(Vec2 p) {
    auto t = renderer->ReadPixels(PixelRect{static_cast<int>(p.x), static_cast<int>(p.y), 1, 1});
    return t->GetPixel(0, 0);
  }
  Rect ScreenRect(const char* name) {
    std::optional<Rect> r = ui->ScreenRectOf(world->Find(name));
    EXPECT_TRUE(r) << name;
    return r.value_or(Rect{});
  }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<World> world;
  std::unique_ptr<UiSystem> ui;
};

TEST_F(SandboxSceneTest, FrameShowsTheButtonTheSpriteAndTheBackdrop) {
  // The button's face beside its label: the accent colour, untouched by light or text.
  const Rect button = ScreenRect(kSandboxButton);
  const Vec2 face{button.x + button.width * 0.15f, button.Center().y};
  EXPECT_TRUE(Near(PixelAt(face), ui::kAccent, 3.0f / 255)) << Show(PixelAt(face));

  // The star sprite over its world position: a warm yellow, nothing like the backdrop.
  const Vec3 star = world->Find(kSandboxSprite)->transform()->Position();
  const Vec3 s = Camera::main->WorldToScreenPoint(star);
  ASSERT_GT(s.z, 0);
  const Color c = PixelAt({s.x, s.y});
  EXPECT_FALSE(Near(c, kSandboxBackdrop, 20.0f / 255)) << Show(c);
  EXPECT_GT(c.r, 0.8f) << Show(c);
  EXPECT_LT(c.b, 0.5f) << Show(c);

  // Right of the figure, between the top card and the far floor: cleared backdrop.
  const Vec2 empty{kWidth * 0.95f, kHeight * 0.7f};
  EXPECT_TRUE(Near(PixelAt(empty), kSandboxBackdrop, 2.0f / 255)) << Show(PixelAt(empty));
}

TEST_F(SandboxSceneTest, DenimLegsAreDrawnAndTheWalkMovesThem) {
  auto* skin = world->Find(kSandboxFigure)->GetComponent<SkinnedMeshRenderer>();
  ASSERT_TRUE(skin);
  Mesh before;
  skin->BakeMesh(before);
  // A knee vertex: its screen pixel is the tinted denim, bluer than it is red.
  const Vec3 knee = world->Find("ShinL", true)->transform()->Position();
  const Vec3 k = Camera::main->WorldToScreenPoint(knee);
  const Color jeans = PixelAt({k.x, k.y});
  EXPECT_GT(jeans.b, jeans.r + 0.1f) << Show(jeans);

  Frames(30);  // half a step later the legs have swapped
  Mesh after;
  skin->BakeMesh(after);
  ASSERT_EQ(before.VertexCount(), after.VertexCount());
  float moved = 0;
  for (size_t i = 0; i < before.VertexCount(); ++i) {
    moved = std::max(moved, glm::length(after.positions[i] - before.positions[i]));
  }
  EXPECT_GT(moved, 0.2f);  // metres: a foot swings well past a shoe's length
}

TEST_F(SandboxSceneTest, ButtonIsHitTestedAndItsPressesCountIntoTheLabel) {
  std::optional<Vec2> centre = ui->LocateControl(kSandboxButton);
  ASSERT_TRUE(centre);
  EXPECT_TRUE(ScreenRect(kSandboxButton).Contains(*centre));
  // The label on the button takes no hits: the hit is the button's own face.
  SceneObject* hit = ui->Raycast(*centre);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, kSandboxButton);
  EXPECT_TRUE(ui->IsPointerOverUi(*centre));
  EXPECT_FALSE(ui->IsPointerOverUi({kWidth * 0.95f, kHeight * 0.7f}));

  auto* label = world->Find(kSandboxLabel)->GetComponent<Text>();
  // A control ignores presses for a moment after it appears.
  while (ui->SecondsUntilPressable(kSandboxButton).value_or(0) > 0) Frames(1);
  for (int press = 1; press <= 2; ++press) {
    Input::FingerDown(0, *centre);
    Frames(1);
    Input::FingerUp(0, *centre);
    Frames(1);
    EXPECT_EQ(label->text, "Pressed " + std::to_string(press));
  }
  EXPECT_EQ(Trace::Events("control").size(), 2u);
  std::vector<Json> texts = Trace::Events("text");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]["name"], kSandboxLabel);
  EXPECT_EQ(texts[1]["text"], "Pressed 2");

  // A finger that goes down on the button and comes up off it presses nothing.
  Input::FingerDown(0, *centre);
  Frames(1);
  Input::FingerUp(0, {kWidth * 0.95f, kHeight * 0.7f});
  Frames(1);
  EXPECT_EQ(label->text, "Pressed 2");
}

TEST_F(SandboxSceneTest, BarFillsOverTimeAndStartsAgain) {
  auto* fill = world->Find(kSandboxBar)->GetComponent<Image>();
  ASSERT_TRUE(fill);
  const float early = fill->fillAmount;
  Frames(120);
  EXPECT_GT(fill->fillAmount, early + 0.4f);
  Frames(120);  // past one fill of four seconds
  EXPECT_LT(fill->fillAmount, 0.1f);
}

TEST_F(SandboxSceneTest, ScreenAndWorldConversionsRoundTripWithinAPixel) {
  const Camera& cam = *Camera::main;
  for (Vec3 p : {world->Find(kSandboxSprite)->transform()->Position(),
                 world->Find("Hips", true)->transform()->Position(), Vec3(-0.6f, 0.15f, 0.6f)}) {
    const Vec3 s = cam.WorldToScreenPoint(p);
    const Vec3 back = cam.ScreenToWorldPoint(s);
    EXPECT_LT(glm::length(back - p), 1e-3f);
    // The ray through the pixel passes through the point.
    const Ray ray = cam.ScreenPointToRay({s.x, s.y});
    const Vec3 along = ray.origin + ray.direction * glm::dot(p - ray.origin, ray.direction);
    EXPECT_LT(glm::length(along - p), 1e-3f);
  }
  for (Vec3 s : {Vec3(0, 0, 1), Vec3(kWidth - 1, kHeight - 1, 4), Vec3(37.5f, 201.25f, 12)}) {
    const Vec3 again = cam.WorldToScreenPoint(cam.ScreenToWorldPoint(s));
    EXPECT_LT(std::abs(again.x - s.x), 1.0f);
    EXPECT_LT(std::abs(again.y - s.y), 1.0f);
    EXPECT_NEAR(again.z, s.z, 1e-3f);
  }
}

TEST(SandboxBinary, ScriptedRunPressesTheButtonAndShootsTheFrame) {
  test::TempDir d;
  test::WriteFile(d / "s.txt", "0.5 press SandboxButton\n+0.2 shot " + d / "cache/sandbox.png" +
                                   "\n+0.1 quit\n");
  const std::string folders = " --data-dir " + d / "data" + " --cache-dir " + d / "cache" +
                              " --pictures-dir " + d / "pictures";
  auto r = testing::RunDenim("--headless --scene sandbox --script " + d / "s.txt" + " --trace " +
                             d / "t.jsonl" + " --size 540x960" + folders);
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream lines(test::ReadFile(d / "t.jsonl").value_or(""));
  bool control = false, text = false, file = false;
  for (std::string line; std::getline(lines, line);) {
    const Json e = Json::parse(line);
    const std::string ev = e["ev"];
    if (ev == "control" && e["name"] == kSandboxButton) control = true;
    if (ev == "text" && e["name"] == kSandboxLabel && e["text"] == "Pressed 1") text = true;
    if (ev == "file" && e["path"] == "cache/sandbox.png") {
      file = true;
      EXPECT_EQ(e["w"], 540);
      EXPECT_EQ(e["h"], 960);
      EXPECT_GT(e["bytes"].get<int>(), 1000);
    }
  }
  EXPECT_TRUE(control);
  EXPECT_TRUE(text);
  EXPECT_TRUE(file);

  auto listed = testing::RunDenim("--list-controls --scene sandbox" + folders);
  ASSERT_EQ(listed.status, 0) << listed.output;
  EXPECT_NE(listed.output.find("SandboxButton\n"), std::string::npos) << listed.output;
}

}  // namespace
}  // namespace denim
