// The share panel under a player's finger: a quick double tap on the photo button takes the
// photo once and leaves the panel's final view, whose "Next level" appears under that finger.
#include <gtest/gtest.h>

#include <set>

#include "platform/services/RecordingAdSdk.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/ScreenShareEndPanel.h"
#include "support/GameUiFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

class SharePanelByFinger : public test::GameUiFixture {
 protected:
  void SetUp() override {
    screen_ = Camera::ScreenSize();
    GameUiFixture::SetUp();
    AdSdk::SetCurrent(&sdk);
    sdk.Attach(world);
    ShareSheet::SetCurrent(&sheet);
    sheet.Attach(world);
    ScreenShareEndPanel::count = 0;
    LoadGame();
    sdk.CompleteInitialization();
    Frames(1);
  }
  void TearDown() override {
    AdSdk::SetCurrent(nullptr);
    ShareSheet::SetCurrent(nullptr);
    GameUiFixture::TearDown();
    // The share panel's other tests measure the reference screen.
    Camera::SetScreenSize(static_cast<int>(screen_.x), static_cast<int>(screen_.y));
  }
  // Down and up a frame later at `at`, then `gap` frames.
  void Tap(Vec2 at, int gap) {
    Input::FingerDown(0, at);
    Frames(1);
    Input::FingerUp(0, at);
    Frames(gap);
  }

  RecordingAdSdk sdk;
  RecordingShareSheet sheet;
  Vec2 screen_{0, 0};
};

TEST_F(SharePanelByFinger, ADoubleTapOnThePhotoLeavesTheFinalViewWithItsCountUpAndButtons) {
  UIManager::instance->ShowEndScreenShare();
  Frames(1);
  ScreenShareEndPanel& p = *ScreenShareEndPanel::ins;
  p.SetLikesCount(1200);
  WaitPressable("PhotoButton");
  const std::optional<Vec2> at = session->LocateControl("PhotoButton");
  ASSERT_TRUE(at);
  // Two clicks 120 ms apart: the second lands 7 frames after the first went down.
  Tap(*at, 6);
  ASSERT_TRUE(p.finalUIHolder->activeInHierarchy()) << "the first tap took the photo";
  const SceneObject* under = UiSystem::Current()->Raycast(*at);
  ASSERT_TRUE(under);
  EXPECT_TRUE(under->name == "NextLevelButton" ||
              under->transform()->IsChildOf(Find("NextLevelButton")->transform()))
      << "the second tap lands on " << under->name;
  Tap(*at, 1);
  Seconds(4.5);

  EXPECT_EQ(Pressed(), (std::vector<std::string>{"PhotoButton"}));
  ASSERT_FALSE(Trace::Events("guarded").empty());
  EXPECT_EQ(Trace::Events("guarded")[0]["name"], "NextLevelButton");
  EXPECT_TRUE(Find("ShareEndPanel")->activeInHierarchy());
  EXPECT_EQ(Count("scene"), 1u) << "no next level loaded";
  for (const char* name : {"ShareButton", "NextLevelButton", "DoubleCoinsButton"}) {
    EXPECT_TRUE(session->LocateControl(name)) << name;
  }
  std::set<std::string> likes;
  for (const Json& e : Trace::Events("text")) {
    if (e["name"] == "LikesText") likes.insert(e["text"].get<std::string>());
  }
  EXPECT_GT(likes.size(), 10u) << "the likes counted up";
  EXPECT_EQ(p.likesText->text, "1200 Likes!");
  // The finger that waits for the panel goes on to the next level.
  Press("NextLevelButton");
  EXPECT_EQ(Pressed().back(), "NextLevelButton");
}

}  // namespace
}  // namespace denim
