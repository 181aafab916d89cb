// The authored overlay played through the screen: which control a tap reaches, what a press
// sounds like, and which roots the panels hang on.
#include "content/GameHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/RunServices.h"
#include "game/CharcterHolder.h"
#include "game/LevelManager.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Rect.h"
#include "platform/render/Png.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/Lookbook.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameUiFixture.h"
#include "ui/LookbookGrid.h"
#include "ui/RefrenceImage.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

namespace denim {
namespace {

using test::GameUiFixture;

class Overlay : public GameUiFixture {
 protected:
  bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  size_t Sounds(const std::string& name) {
    size_t n = 0;
    for (const Json& e : Trace::Events("sound")) n += e["name"] == name;
    return n;
  }
};

// Counts the frames it has run on, up to `frames`, then a wait on the game clock.
Sequence Ticker(int frames, int& ran, bool& done) {
  for (; ran < frames; ++ran) co_await NextFrame{};
  co_await Seconds{0.25f};
  done = true;
}

TEST_F(Overlay, EndPanelsKeepTheirSequencesWhileTheHudIsHidden) {
  LoadGame();
  UIManager& m = *UIManager::instance;
  SceneObject* hud = m.gameObject();
  for (SceneObject* panel : {m.screenShareEndPanel.Get(), m.winPanel->gameObject()}) {
    SCOPED_TRACE(panel->name);
    panel->SetActive(true);
    Frames(1);
    Component* owner = panel->GetComponent<ScreenShareEndPanel>();
    if (!owner) owner = panel->GetComponent<WinPanel>();
    ASSERT_NE(owner, nullptr);
    int ran = 0;
    bool done = false;
    owner->StartSequence(Ticker(6, ran, done));
    // As the share panel's photo does: the HUD's object off for two frames, then on again.
    hud->SetActive(false);
    Frames(2);
    EXPECT_TRUE(panel->activeInHierarchy());
    hud->SetActive(true);
    Seconds(0.5);
    EXPECT_EQ(ran, 6);
    EXPECT_TRUE(done);
    panel->SetActive(false);
  }
}

TEST_F(Overlay, FlipShowsOnlyInTheDesignStagesAndTurnsTheModelOnScreen) {
  LoadGame();
  EXPECT_FALSE(session->LocateControl("FlipButton")) << "no flip in the start area";
  Press("StartButton");
  Seconds(0.6);
  const std::optional<Vec2> flipAt = session->LocateControl("FlipButton");
  ASSERT_TRUE(flipAt) << "the design stages have the flip button";

  // A fresh level: a tap where the flip button stands in the design stages starts the level
  // and leaves the model as she stands.
  LoadGame();
  Seconds(0.4);  // the start area takes presses once it has been up a moment
  Transform* model = LevelManager::instance->charcterHolder->transform();
  const Quat before = model->Rotation();
  const size_t pressed = Pressed().size();
  Input::FingerDown(0, *flipAt);
  Input::FingerUp(0, *flipAt);
  Frames(2);
  ASSERT_EQ(Pressed().size(), pressed + 1);
  EXPECT_EQ(Pressed().back(), "StartButton");
  Seconds(0.6);
  EXPECT_NEAR(glm::dot(before * Vec3(0, 0, 1), model->Rotation() * Vec3(0, 0, 1)), 1.0f, 1e-3f);

  // In the design stage the press turns her, on screen, with a pop in the same frame, and
  // the word under the button says which side faces the player.
  EXPECT_EQ(Find("FlipSide")->GetComponent<Text>()->text, "Front");
  Press("FlipButton");
  Seconds(0.6);
  const Json flip = Trace::Events("control").back();
  ASSERT_EQ(flip["name"], "FlipButton");
  bool popped = false;
  for (const Json& e : Trace::Events("sound"))
    popped = popped || (e["name"] == "pop" && e["f"] == flip["f"]);
  EXPECT_TRUE(popped);
  EXPECT_NEAR(glm::dot(before * Vec3(0, 0, 1), model->Rotation() * Vec3(0, 0, 1)), -1.0f, 1e-3f);
  EXPECT_EQ(Find("FlipSide")->GetComponent<Text>()->text, "Back");
  const Vec3 seen = Camera::main->WorldToScreenPoint(model->Position());
  EXPECT_GT(seen.z, 0);
  EXPECT_TRUE(seen.x > 0 && seen.x < kWidth && seen.y > 0 && seen.y < kHeight)
      << seen.x << "," << seen.y;

  // Leaving the last design stage for the catwalk puts the button away.
  LevelManager::instance->currentStage = GameStages::paintImge;
  UIManager::instance->ActivateNextButton();
  Frames(1);
  Press("NextButton");
  EXPECT_FALSE(session->LocateControl("FlipButton"));
}

TEST_F(Overlay, ReferenceImageTapsAreSilent) {
  LoadGame();
  Press("StartButton");
  Seconds(0.3);
  RefrenceImage& ref = *UIManager::instance->refrenceImage;
  ASSERT_TRUE(ref.isAnimating);  // the start enlargement of the wish
  Press("ReferenceImage");       // ignored by the image
  Seconds(2.2);
  Press("ReferenceImage");  // enlarges it
  Seconds(0.3);
  EXPECT_TRUE(ref.isBig);
  const std::vector<std::string> pressed = Pressed();
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), "ReferenceImage"), 2);
  EXPECT_EQ(Sounds("button"), 0u);
}

// The end panel's presses that do nothing or finish later say so on the toast: x2 with no
// video shakes and says there is none; a share says where the photo went.
TEST_F(Overlay, RefusedAndFinishedPressesSayWhatHappened) {
  RunServices services(AdNetworkProfile{});  // no ad settings: no video is ever ready
  services.Attach(world);
  LoadGame();
  for (const char* place : {"ShareEndPanel", "FinalUI"}) Find(place)->SetActive(true);
  Seconds(0.4);
  Text& toast = *Find("ToastText")->GetComponent<Text>();
  Transform* x2 = Find("DoubleCoinsButton")->transform();

  Press("DoubleCoinsButton");
  EXPECT_EQ(toast.text, "No video available right now");
  EXPECT_TRUE(Find("Toast")->activeInHierarchy());
  Seconds(0.1);
  EXPECT_GT(std::abs(x2->LocalEulerAngles().z), 1.0f) << "the refused button shakes";
  Seconds(0.5);
  EXPECT_NEAR(x2->LocalEulerAngles().z, 0.0f, 1e-3f) << "one shake a press";
  Seconds(2);
  EXPECT_FALSE(Find("Toast")->activeInHierarchy()) << "the toast flashes and goes";

  // A toast up as Share is pressed goes before the capture, which would take it in.
  Press("DoubleCoinsButton");
  Input::FingerDown(0, *session->LocateControl("ShareButton"));
  Input::FingerUp(0, *session->LocateControl("ShareButton"));
  Frames(2);  // the press fires in the second, and the capture ends it
  ASSERT_EQ(Trace::Events("control").back()["name"], "ShareButton");
  EXPECT_FALSE(Find("Toast")->activeInHierarchy());
  Seconds(0.5);
  ASSERT_EQ(Trace::Events("share").size(), 1u);
  EXPECT_EQ(toast.text, "Saved to Pictures");
  EXPECT_TRUE(Find("Toast")->activeInHierarchy());
  const std::pair<ShareResult, const char*> results[] = {
      {ShareResult::Shared, "Saved to Pictures"},
      {ShareResult::NotShared, "Not shared"},
      {ShareResult::Failed, "Could not share the photo"}};
  for (const auto& [result, text] : results) {
    EXPECT_STREQ(ScreenShareEndPanel::ShareToast(result), text);
  }
}

// A point of a shown control that a finger reaches: its centre, or else the first point of
// a grid over it that no other element covers.
std::optional<Vec2> Reachable(EngineSession& session, SceneObject* control) {
  UiSystem* ui = UiSystem::Current();
  const std::optional<Vec2> centre = session.LocateControl(control->name);
  if (!ui || !centre) return std::nullopt;
  auto reaches = [&](Vec2 p) {
    for (SceneObject* o = ui->Raycast(p); o;
         o = o->transform()->Parent() ? o->transform()->Parent()->gameObject() : nullptr) {
      if (o == control) return true;
    }
    return false;
  };
  if (reaches(*centre)) return centre;
  const std::optional<Rect> r = ui->ScreenRectOf(control);
  if (!r) return std::nullopt;
  for (int i = 1; i < 8; ++i) {
    for (int j = 1; j < 8; ++j) {
      const Vec2 p(r->x + r->width * static_cast<float>(i) / 8,
                   r->y + r->height * static_cast<float>(j) / 8);
      if (reaches(p)) return p;
    }
  }
  return std::nullopt;
}

// Every control of the game, shown with the places above it and pressed through the screen in
// a fresh level, answers in the frame of its press: a sound or a pulse.
TEST_F(Overlay, EveryControlAnswersItsPressInTheSameFrame) {
  // The run's services, as the game has them: the ad network's card, banner and debugger.
  RunServices services(AdNetworkProfile{});
  services.Attach(world);
  // A lookbook of two pages, so its cells and page buttons have photos to show.
  const std::vector<uint8_t> pixels(12 * 9 * 3, 200);
  std::string png;
  ASSERT_TRUE(EncodePng(pixels.data(), 12, 9, 3, false, png));
  for (int customer = 1; customer <= 13; ++customer) {
    ASSERT_TRUE(Lookbook::Add(png, 12, 9, customer));
  }
  LoadGame();
  const std::vector<std::string> names = session->ControlNames();
  for (const char* n : {"StartButton",        "NextButton",           "DoneButton",
                        "FlipButton",         "JeansColor0",          "Sticker0",
                        "PaintColor0",        "ReferenceImage",       "SettingsButton",
                        "SfxButton",          "MusicButton",          "VibrateButton",
                        "ReloadButton",       "LevelSelectionButton", "PhotoButton",
                        "ShareButton",        "NextLevelButton",      "DoubleCoinsButton",
                        "WinNextLevelButton", "WinDoubleCoinsButton", "AdCloseButton"}) {
    EXPECT_TRUE(Contains(names, n)) << n << " is not among the scene's controls";
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Wholly under the gear in the game scene: the HUD's layout test owns that overlap.
    if (name == "MediationDebuggerButton") continue;
    LoadGame();
    SceneObject* control = Find(name);
    if (!control) {
      ADD_FAILURE() << "no object";
      continue;
    }
    // Shown with what holds it; put back afterwards, as the ad network's card outlives levels.
    std::vector<Ref<SceneObject>> shown;
    for (Transform* t = control->transform(); t; t = t->Parent()) {
      if (t->gameObject()->activeSelf()) continue;
      t->gameObject()->SetActive(true);
      shown.emplace_back(t->gameObject());
    }
    // The lookbook shows its second page's way back and a photo large only when asked.
    if (auto* grid = Find("LevelSelectionHolder")->GetComponentInChildren<LookbookGrid>()) {
      if (name == "LookbookPreviousButton") grid->OnNextPagePressed();
      if (name == "LookbookLarge") grid->OnPhotoPressed(0);
    }
    Seconds(0.4);  // longer than any control's wait after it appears
    std::optional<Vec2> at = Reachable(*session, control);
    if (!at && name != "StartButton") {
      // The start area's tap catcher covers the ad network's canvas, under the game's: once
      // the level is under way it is gone.
      Find("StartButton")->SetActive(false);
      Frames(1);
      at = Reachable(*session, control);
    }
    const size_t seen = Trace::Lines().size();
    if (at) {
      Input::FingerDown(0, *at);
      Input::FingerUp(0, *at);
      Frames(2);
    }
    for (const Ref<SceneObject>& o : shown) {
      if (o) o->SetActive(false);
    }
    if (!at) {
      ADD_FAILURE() << "no point of it can be touched";
      continue;
    }
    std::vector<Json> events;
    for (size_t i = seen; i < Trace::Lines().size(); ++i) {
      events.push_back(Json::parse(Trace::Lines()[i]));
    }
    const auto press = std::find_if(events.begin(), events.end(), [&](const Json& e) {
      return e["ev"] == "control" && e["name"] == name;
    });
    if (press == events.end()) {
      ADD_FAILURE() << "the press fired nothing";
      continue;
    }
    const bool answered = std::any_of(events.begin(), events.end(), [&](const Json& e) {
      return e["f"] == (*press)["f"] && (e["ev"] == "sound" || e["ev"] == "pulse");
    });
    EXPECT_TRUE(answered) << "no sound or pulse in the frame of the press";
  }
}

}  // namespace
}  // namespace denim
