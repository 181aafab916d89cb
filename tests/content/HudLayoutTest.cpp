// The HUD as a player sees it, at the phone sizes the game is laid out for: a level played
// through its stages and panels, each screen checked for controls that overlap, that the banner
// cuts, that something else covers, or that sit on the model's face.
//
// What counts: a control is a Button or Slider that is shown (active, laid out, not faded
// out) and that a press reaches somewhere inside its rectangle; one buried under a panel
// or an ad card is not on screen. The start area and the large lookbook photo are tap areas
// behind the controls that stand on them, not neighbours of those. The HUD's readouts the
// player reads at a glance (the coin pill, the customer number, the stage icons, the start
// hint) are held to the same rules, except that only the coin pill takes taps, so only it is
// checked for being covered; a modal's see-through shade dims what is under it without
// covering it, and puts it out of play. A panel's card holds its own controls; no other control
// may lie on it. Her face is the box of Model3D::kFaceInChest, carried by her chest bone and
// projected through the camera, for the model the camera is nearest. The tutorial hand,
// toasts, bursts and fades are no controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/Model3D.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Rect.h"
#include "platform/SceneObject.h"
#include "platform/render/Png.h"
#include "platform/services/AdSettings.h"
#include "platform/services/SimulatedAdNetwork.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiSystem.h"
#include "support/DesignStagesFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::DesignStagesFixture;

const std::set<std::string>& TapAreas() {
  static const std::set<std::string> names{"StartButton", "LookbookLarge"};
  return names;
}
// Panels' cards: a control on one is part of it; any other control over one lies on the panel.
const std::vector<std::string>& Cards() {
  static const std::vector<std::string> names{"SettingsButtonsHolder", "LevelSelectionHolder",
                                              "FinalUI", "WinCard", "AdCard"};
  return names;
}
const std::vector<std::string>& Readouts() {
  static const std::vector<std::string> names{"CoinPill",    "LevelNumberText", "StageState0",
                                              "StageState1", "StageState2",     "StageState3",
                                              "StartHint"};
  return names;
}

std::string Show(const Rect& r) {
  std::ostringstream s;
  s << "[" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
  return s.str();
}

// More than a pixel's sliver in common.
bool Overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 1 && h > 1;
}

bool Below(const SceneObject* o, const SceneObject* root) {
  for (const Transform* t = o->transform(); t; t = t->Parent()) {
    if (t->gameObject() == root) return true;
  }
  return false;
}

// The Button or Slider a press on `hit` reaches.
SceneObject* ControlOf(SceneObject* hit) {
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->Parent()) {
    SceneObject* o = t->gameObject();
    if (o->GetComponent<Button>() || o->GetComponent<Slider>()) return o;
  }
  return nullptr;
}

// A modal's shade dims what is under it without hiding it.
bool SeeThrough(SceneObject* hit) {
  const Image* image = hit ? hit->GetComponent<Image>() : nullptr;
  return image && image->color.a < 0.5f;
}

struct Piece {
  std::string name;
  SceneObject* object;
  Rect rect;
};

struct Size {
  int width, height;
};
void PrintTo(const Size& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

class HudLayout : public DesignStagesFixture, public ::testing::WithParamInterface<Size> {
 protected:
  HudLayout() { seed = 7; }  // the README's screens' customer
  void SetUp() override {
    DesignStagesFixture::SetUp();
    Camera::SetScreenSize(GetParam().width, GetParam().height);
    settings.sdkKey = "test-key";
    for (const char* f : {"Android_Inter", "Android_rewarded", "Android_banner"}) {
      settings.units[f] = std::string("unit-") + f;
    }
    AdSettings::SetCurrent(&settings);
    net = std::make_unique<SimulatedAdNetwork>(AdNetworkProfile{}, settings);
    AdSdk::SetCurrent(net.get());
    net->Attach(world);
  }
  void TearDown() override {
    AdSdk::SetCurrent(nullptr);
    AdSettings::SetCurrent(nullptr);
    DesignStagesFixture::TearDown();
    net.reset();
  }

  UiSystem& Ui() { return *UiSystem::Current(); }
  float Scale() const { return static_cast<float>(GetParam().width) / 1080.0f; }

  // Screen pixels, bottom-left origin, of a point `f` of the way across `r`.
  static Vec2 At(const Rect& r, float fx, float fy) {
    return {r.x + 1 + fx * (r.width - 2), r.y + 1 + fy * (r.height - 2)};
  }

  std::vector<Piece> Controls() {
    std::vector<Piece> out;
    for (SceneObject* o : world.Objects()) {
      if (!o->activeInHierarchy() || !(o->GetComponent<Button>() || o->GetComponent<Slider>()))
        continue;
      if (!Ui().LocateControl(o->name)) continue;  // faded out
      std::optional<Rect> r = Ui().ScreenRectOf(o);
      if (!r || r->width < 1 || r->height < 1) continue;
      bool reached = false;
      for (int i = 0; i <= 6 && !reached; ++i)
        for (int k = 0; k <= 6 && !reached; ++k)
          reached = ControlOf(Ui().Raycast(At(*r, i / 6.0f, k / 6.0f))) == o;
      if (reached) out.push_back({o->name, o, *r});
    }
    return out;
  }

  std::vector<Piece> ShownReadouts() {
    std::vector<Piece> out;
    for (const std::string& name : Readouts()) {
      SceneObject* o = Find(name);
      if (!o || !o->activeInHierarchy()) continue;
      std::optional<Rect> r = Ui().ScreenRectOf(o);
      if (!r) continue;
      // Under a modal's shade or card it is out of play, as the controls there are (the start
      // area's tap area lies under the HUD).
      SceneObject* hit = Ui().Raycast(At(*r, 0.5f, 0.5f));
      if (hit && hit->name != "StartButton" && !Below(o, hit)) continue;
      out.push_back({name, o, *r});
    }
    return out;
  }

  // The screen rectangle of a shown model's head, from her chest bone through the camera.
  std::vector<Rect> Faces() {
    std::vector<Rect> out;
    Camera* cam = Camera::main.Get();
    if (!cam) return out;
    // The model the camera frames: the nearer of the start area's and the design's.
    Transform* chest = nullptr;
    float nearest = 1e30f;
    for (const char* model : {"StartModel", "Model"}) {
      SceneObject* root = Find(model);
      if (!root || !root->activeInHierarchy()) continue;
      const float d = glm::length(root->transform()->Position() - cam->transform()->Position());
      if (d < nearest) nearest = d, chest = root->transform()->Find("Hips/Spine/Chest");
    }
    if (chest) {
      Vec2 lo(1e30f), hi(-1e30f);
      bool seen = false;
      for (int c = 0; c < 8; ++c) {
        const Vec3 h = Model3D::kFaceHalfSize;
        const Vec3 corner = Model3D::kFaceInChest +
                            Vec3(c & 1 ? h.x : -h.x, c & 2 ? h.y : -h.y, c & 4 ? h.z : -h.z);
        const Vec3 s = cam->WorldToScreenPoint(chest->TransformPoint(corner));
        if (s.z <= 0) continue;
        seen = true;
        lo = glm::min(lo, Vec2(s));
        hi = glm::max(hi, Vec2(s));
      }
      const Vec2 screen = Camera::ScreenSize();
      lo = glm::max(lo, Vec2(0));
      hi = glm::min(hi, screen);
      if (seen && hi.x > lo.x && hi.y > lo.y)
        out.push_back(Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y));
    }
    return out;
  }

  // Every fault of the screen as it is now, one line each.
  std::vector<std::string> Faults(bool stage) {
    std::vector<std::string> out;
    const std::vector<Piece> controls = Controls();
    std::vector<Piece> pieces = controls;
    for (const Piece& p : ShownReadouts()) pieces.push_back(p);
    for (size_t i = 0; i < pieces.size(); ++i) {
      for (size_t k = i + 1; k < pieces.size(); ++k) {
        const Piece &a = pieces[i], &b = pieces[k];
        // The banner's own check says which control it cuts.
        if (TapAreas().count(a.name) || TapAreas().count(b.name)) continue;
        if (a.name == "BannerAd" || b.name == "BannerAd") continue;
        if (Below(a.object, b.object) || Below(b.object, a.object)) continue;
        if (Overlap(a.rect, b.rect))
          out.push_back(a.name + " " + Show(a.rect) + " overlaps " + b.name + " " + Show(b.rect));
      }
    }
    for (const std::string& name : Cards()) {
      SceneObject* card = Find(name);
      if (!card || !card->activeInHierarchy()) continue;
      const std::optional<Rect> r = Ui().ScreenRectOf(card);
      if (!r) continue;
      SceneObject* top = Ui().Raycast(At(*r, 0.5f, 0.5f));
      if (!top || !Below(top, card)) continue;  // under another panel
      for (const Piece& p : controls) {
        if (TapAreas().count(p.name) || p.name == "BannerAd") continue;
        if (Below(p.object, card) || Below(card, p.object)) continue;
        if (Overlap(*r, p.rect))
          out.push_back(p.name + " " + Show(p.rect) + " lies on the card " + name + " " + Show(*r));
      }
    }
    std::optional<Rect> banner;
    if (SceneObject* b = Find("BannerAd"); b && b->activeInHierarchy())
      banner = Ui().ScreenRectOf(b);
    for (const Piece& p : pieces) {
      if (p.name == "BannerAd" || TapAreas().count(p.name)) continue;
      if (banner && Overlap(*banner, p.rect))
        out.push_back(p.name + " " + Show(p.rect) + " is cut by the banner");
    }
    // A control or the pill is whole when a press anywhere on it reaches it.
    for (const Piece& p : pieces) {
      if (TapAreas().count(p.name)) continue;
      const bool control = p.object->GetComponent<Button>() || p.object->GetComponent<Slider>();
      if (!control && p.name != "CoinPill") continue;
      for (int i = 0; i <= 4; ++i) {
        for (int k = 0; k <= 4; ++k) {
          SceneObject* hit = Ui().Raycast(At(p.rect, i / 4.0f, k / 4.0f));
          const bool mine = control ? ControlOf(hit) == p.object : hit && Below(hit, p.object);
          if (mine || (!control && SeeThrough(hit))) continue;
          out.push_back(p.name + " " + Show(p.rect) + " is covered by " +
                        (hit ? hit->name : std::string("nothing")));
          i = k = 5;
        }
      }
    }
    if (!stage) return out;
    for (const Rect& face : Faces()) {
      for (const Piece& p : pieces) {
        if (TapAreas().count(p.name)) continue;
        if (Overlap(face, p.rect))
          out.push_back(p.name + " " + Show(p.rect) + " covers her face " + Show(face));
      }
    }
    return out;
  }

  void Check(const std::string& screen, bool stage) {
    EXPECT_FALSE(Controls().empty()) << screen << ": no control found at all";
    for (const std::string& f : Faults(stage)) ADD_FAILURE() << screen << ": " << f;
    checked.push_back(screen);
  }

  Vec2 Px(float x, float y) const { return {x * Scale(), (960 - y) * Scale()}; }

  // A finger down at (x, y) of a 540 x 960 screen (top-left origin), moved along `path`.
  void Rub(const std::vector<Vec2>& path, double each) {
    Input::FingerDown(0, Px(path[0].x, path[0].y));
    Frames(1);
    for (Vec2 p : path) {
      const int n = static_cast<int>(each / kDt + 0.5);
      for (int i = 0; i < n; ++i) {
        Input::FingerMove(0, Px(p.x, p.y));
        Frames(1);
      }
    }
  }
  void Lift(Vec2 at) {
    Input::FingerUp(0, Px(at.x, at.y));
    Frames(1);
  }

  void ShowInterstitial() {
    ASSERT_TRUE(net->IsInterstitialReady(settings.Unit("Android_Inter")));
    net->ShowInterstitial(settings.Unit("Android_Inter"));
  }

  AdSettings settings;
  std::unique_ptr<SimulatedAdNetwork> net;
  std::vector<std::string> checked;
};

// One level at the size, as the README's screens script plays it, then its panels.
TEST_P(HudLayout, EveryScreenKeepsItsControlsApartWholeAndOffHerFace) {
  LoadGame();
  Seconds(1.5);  // the banner loaded and shown
  ASSERT_TRUE(Find("BannerAd")->activeInHierarchy());
  Check("start area", true);
  Press("StartButton");
  Seconds(0.8);
  Press("JeansColor4");
  Seconds(2.2);
  Check("colour", true);
  Press("SettingsButton");
  Seconds(0.5);
  Check("settings", true);
  Press("LevelSelectionButton");
  Seconds(0.6);
  Check("lookbook, empty", false);
  Press("LevelSelectionCloseButton");
  Seconds(0.3);
  Press("NextButton");
  Seconds(0.5);
  Press("Sticker5");
  Seconds(0.8);
  Check("sticker", true);
  Rub({{316, 456}, {318, 452}, {320, 448}}, 0.15);
  Lift({320, 448});
  Seconds(0.6);
  ASSERT_TRUE(Ui().LocateControl("DoneButton")) << "no sticker on the jeans";
  Check("sticker dragged", true);
  Press("DoneButton");
  Seconds(0.5);
  Press("NextButton");
  Seconds(0.8);
  Press("PaintColor4");
  Seconds(0.2);
  // Rubs round the sticker where it is drawn: the camera glides close while the brush paints.
  Transform* decals = Stickers().jeansDecalSystem->transform();
  ASSERT_GT(decals->ChildCount(), 0);
  const Vec2 sticker =
      ScreenOf(DrawnCentre(decals->GetChild(decals->ChildCount() - 1)->gameObject()));
  const float r = 20 * Scale();
  Input::FingerDown(0, sticker);
  for (int i = 0; i < 400; ++i) {
    Frames(1);
    const float a = static_cast<float>(i) * 0.15f;
    Input::FingerMove(0, sticker + r * Vec2(std::cos(a), std::sin(a)));
    if (i == 120) Check("painting, close up", true);
  }
  Input::FingerUp(0, sticker);
  Seconds(1);
  ASSERT_TRUE(Ui().LocateControl("NextButton")) << "the painting did not finish";
  Check("painting, done", true);
  Press("NextButton");
  Seconds(2.0);
  Check("catwalk", true);
  Seconds(0.4);
  Check("catwalk pose", true);
  Seconds(3.6);
  ASSERT_TRUE(Ui().LocateControl("PhotoButton"));
  Check("share panel", false);
  Press("PhotoButton");
  Seconds(2.5);
  ASSERT_TRUE(Ui().LocateControl("NextLevelButton"));
  Check("share panel with the photo", false);
  Press("NextLevelButton");
  const size_t loads = Count("scene");
  for (int i = 0; i < 600 && Count("scene") == loads; ++i) Frames(1);
  ASSERT_GT(Count("scene"), loads) << "no next level";
  Seconds(1.5);
  // The next customer, with a photo in the lookbook (drawn by none here: one of a run's).
  std::vector<uint8_t> px(64 * 48 * 3, 200);
  std::string png;
  ASSERT_TRUE(EncodePng(px.data(), 64, 48, 3, true, png));
  std::filesystem::create_directories(dir / "data/lookbook");
  test::WriteFile(dir / "data/lookbook/photo-00000001-customer-1.png", png);
  Press("SettingsButton");
  Seconds(0.5);
  Press("LevelSelectionButton");
  Seconds(0.6);
  ASSERT_TRUE(Ui().LocateControl("LookbookPhoto0"));
  Check("lookbook", false);
  Press("LookbookPhoto0");
  Seconds(0.5);
  Check("lookbook, a photo large", false);
  Press("LookbookLarge");
  Press("LevelSelectionCloseButton");
  Seconds(0.3);
  UIManager::instance->LevelCompleted(0.8f);
  Seconds(3);
  ASSERT_TRUE(Ui().LocateControl("WinNextLevelButton"));
  Check("win panel", false);
  ShowInterstitial();
  Seconds(3.5);
  ASSERT_TRUE(Ui().LocateControl("AdCloseButton"));
  Check("interstitial", false);
  EXPECT_EQ(checked.size(), 16u);
}

// The ad network's debugger button is a developer's tool: out of the game's screens unless the
// run asks for it (--ads-debug), and then clear of the HUD.
TEST_P(HudLayout, TheDebuggerButtonShowsOnlyWhenAskedForAndThenApart) {
  LoadGame();
  Seconds(1.5);
  EXPECT_FALSE(Ui().LocateControl("MediationDebuggerButton"));
  EXPECT_TRUE(Find("MediationDebuggerButton")) << "the control is still there for --ads-debug";
}

TEST_P(HudLayout, TheAskedForDebuggerButtonStandsClearOfTheHud) {
  settings.debuggerButton = true;
  LoadGame();
  Seconds(1.5);
  ASSERT_TRUE(Ui().LocateControl("MediationDebuggerButton"));
  Check("start area", true);
  Press("StartButton");
  Seconds(3);  // the wish card has shown itself large and gone back
  Press("SettingsButton");
  Seconds(0.5);
  Check("colour with the settings open", true);
  Press("MediationDebuggerButton");
  Seconds(0.2);
  size_t calls = 0;
  for (const Json& e : Trace::Events("ad")) calls += e.value("call", "") == "debugger";
  EXPECT_EQ(calls, 1u);
  EXPECT_TRUE(net->Overlay().DebuggerShown());
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, HudLayout, ::testing::Values(Size{1080, 1920}, Size{540, 960}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.width) + "x" +
                                  std::to_string(i.param.height);
                         });

}  // namespace
}  // namespace denim
