// The share panel: the photo rectangle and preview fit, the likes count-up, the next-level
// paths with their waits and the run-wide interstitial counter, and the photo file.
#include "services/ScreenShareEndPanel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "game/GameManager.h"
#include "platform/Prefs.h"
#include "platform/RectTransform.h"
#include "platform/render/Texture.h"
#include "platform/services/RecordingAdSdk.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameFixture;

// Checks the end-of-level share panel from its arithmetic up to whole runs. The photo rectangle
// and the likes curve are static functions, tested with plain numbers. The other tests use a
// fixture that loads the game with recording ad and share services, opens the panel through the UI
// manager, presses its buttons and lets time pass before reading prefs, trace events and the photo
// file. Each level has its own panel, so Show is called again after a reload, while the static
// press counter carries on.
TEST(PhotoRect, FromTheLeftEdgeAboveTheCutAndClampedUnderTheScreen) {
  struct Case {
    Vec2 size;
    float s;
    int crop, bottomCut;
    Vec2 screen;
    Rect want;
  };
  // In these cases y is the bottom cut plus 150, and the height is the scaled height less the
  // crop. The third case gives 250 + 150 = 400 and 1300 x 0.5 - 40 = 610, so the scale touches
  // neither the crop nor the offset.
  const Case cases[] = {
      // 1200 x (1080 / 1200 - 0.01) = 1068.
      {{1200, 1000}, 1, 100, 0, {1080, 1920}, {0, 150, 1068, 900}},
      {{800, 1000}, 1, 100, 0, {1080, 1920}, {0, 150, 800, 900}},  // never widened
      {{1080, 1300}, 0.5f, 40, 250, {540, 960}, {0, 400, 540, 610}},
      // Too tall: 2400 x (1920 / 2400 - 0.01) = 1896, the offset left as it is.
      {{1000, 2500}, 1, 100, 30, {1080, 1920}, {0, 180, 1000, 1896}},
  };
  for (const Case& c : cases) {
    const Rect r = ScreenShareEndPanel::PhotoRect(c.size, c.s, c.crop, c.bottomCut, c.screen);
    EXPECT_NEAR(r.x, c.want.x, 1e-3);
    EXPECT_NEAR(r.y, c.want.y, 1e-3);
    EXPECT_NEAR(r.width, c.want.width, 1e-2) << c.size.x;
    EXPECT_NEAR(r.height, c.want.height, 1e-2) << c.size.y;
  }
}

TEST(LikesCountUp, SmoothstepOverThreeAndAHalfSecondsEndingOnTheTarget) {
  EXPECT_EQ(ScreenShareEndPanel::LikesAt(0, 1000), 0);
  // Halfway through the 3.5 seconds, smoothstep gives 3 x 0.25 - 2 x 0.125 = 0.5, so half of the
  // 1000 likes.
  EXPECT_EQ(ScreenShareEndPanel::LikesAt(1.75f, 1000), 500);
  EXPECT_EQ(ScreenShareEndPanel::LikesAt(3.5f, 1234), 1234);
  // Time past the end is clamped, so the number stays on the target.
  EXPECT_EQ(ScreenShareEndPanel::LikesAt(9, 1234), 1234);
  EXPECT_EQ(ScreenShareEndPanel::LikesAt(2, 0), 0);
  EXPECT_LT(ScreenShareEndPanel::LikesAt(0.5f, 1000), ScreenShareEndPanel::LikesAt(1, 1000));
}

// The width and height a PNG file's header gives; 0 x 0 when it has none.
std::pair<int, int> PngSize(const std::filesystem::path& path) {
  unsigned char h[24] = {};
  std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(h), sizeof h);
  auto at = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
  return {at(16), at(20)};
}

class SharePanel : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Both recorders have to be current before LoadGame, so that the scene starts against them and
    // not against other services.
    AdSdk::SetCurrent(&sdk);
    sdk.Attach(world);
    ShareSheet::SetCurrent(&sheet);
    sheet.Attach(world);
    // Static, so it is reset here for the press counts to start from 0 in each test.
    ScreenShareEndPanel::count = 0;
    LoadGame();
    sdk.CompleteInitialization();
    Frames(1);
  }
  void TearDown() override {
    // Both services are members of the test object, so the global pointers are cleared before it
    // is destroyed.
    AdSdk::SetCurrent(nullptr);
    ShareSheet::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  ScreenShareEndPanel& Show() {
    UIManager::instance->ShowEndScreenShare();
    Frames(1);
    return *ScreenShareEndPanel::ins;
  }
  std::vector<std::string> Texts(const std::string& name) {
    std::vector<std::string> out;
    // Reads the trace rather than the text object, so every traced value is seen in order and not
    // just the last one.
    for (const Json& e : Trace::Events("text")) {
      if (e["name"] == name) out.push_back(e["text"]);
    }
    return out;
  }
  size_t InterstitialShows() {
    size_t n = 0;
    for (const auto& c : sdk.CallsNamed("show")) n += c.format == AdFormat::Interstitial;
    return n;
  }

  RecordingAdSdk sdk;
  RecordingShareSheet sheet;
};

TEST_F(SharePanel, ThePhotoShowsTheFinalUiCountsTheLikesAndWritesAPrivateFile) {
  ScreenShareEndPanel& p = Show();
  p.SetLikesCount(0);
  p.OnScreenShootButtonPressed();
  EXPECT_FALSE(UIManager::instance->gameObject()->activeSelf()) << "the HUD is hidden for it";
  EXPECT_FALSE(p.screenRect->gameObject()->activeSelf());
  Seconds(4.5);
  EXPECT_TRUE(UIManager::instance->gameObject()->activeSelf());
  EXPECT_TRUE(p.finalUIHolder->activeSelf());
  EXPECT_FALSE(p.previrwUIHolder->activeSelf());
  const std::vector<std::string> likes = Texts("LikesText");
  EXPECT_EQ(p.likesText->text, "0 Likes!");
  for (const std::string& t : likes) EXPECT_EQ(t, "0 Likes!");
  // The fixture's screen is the reference one: a full-width photo, shrunk to the preview.
  EXPECT_EQ(PngSize(dir / "cache/shared img.png"),
            std::make_pair(1080, static_cast<int>(p.screenRect->Size().y) - 2 * p.cropHirhtValue));
  const RectTransform* preview = p.previewImage->rectTransform();
  EXPECT_FLOAT_EQ(preview->sizeDelta.x, 1080);
  const float parentWidth =
      preview->transform()->Parent()->gameObject()->GetComponent<RectTransform>()->sizeDelta.x;
  EXPECT_FLOAT_EQ(preview->transform()->localScale.x, parentWidth / 1080);
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "cache/shared img.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SharePanel, APhotoNeverWritesThroughASymlinkAtItsPath) {
  const std::string target = dir / "elsewhere.txt";
  test::WriteFile(target, "keep me");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "cache/shared img.png").c_str()), 0);
  ScreenShareEndPanel& p = Show();
  p.OnScreenShootButtonPressed();
  Seconds(1);
  // The linked file keeps its content, and the link itself must no longer be at the photo path.
  EXPECT_EQ(test::ReadFile(target), std::optional<std::string>("keep me"));
  EXPECT_FALSE(test::IsSymlink(dir / "cache/shared img.png"));
}

TEST_F(SharePanel, EveryThirdNextLevelPressOfTheRunAsksForAnInterstitialAcrossReloads) {
  // Ready for the first two levels, then none: the counter still returns to 0.
  for (int level = 1; level <= 6; ++level) {
    // An ad is ready for levels 1 to 3 and not for 4 to 6, so the third press shows one and the
    // sixth only logs that none is ready.
    sdk.SetReady(AdFormat::Interstitial, AdsManager::ins->Android_Inter, level <= 3);
    ScreenShareEndPanel& p = Show();
    p.OnNextLevelButtonPressed();
    // The counter runs 1, 2, 0, 1, 2, 0, returning to 0 whether or not an ad was shown.
    EXPECT_EQ(ScreenShareEndPanel::count, level % 3) << "level " << level;
    Seconds(3.2);  // the wait, the fade and the reload
    EXPECT_NE(ScreenShareEndPanel::ins.Get(), &p) << "level " << level << " did not reload";
  }
  EXPECT_EQ(InterstitialShows(), 1u);
  size_t notReady = 0;
  for (const Json& e : Trace::Events("log")) notReady += e["text"] == "Inter.not ready...";
  EXPECT_EQ(notReady, 1u);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 7);
}

TEST_F(SharePanel, TheNextLevelPathSavesTheLevelThenItsCoinsAndDoubleCoinsPayThreeHundred) {
  ScreenShareEndPanel& p = Show();
  p.SetCoinsValueText(57);
  EXPECT_EQ(Texts("EarnedValueText").back(), "57");
  p.OnNextLevelButtonPressed();
  EXPECT_FALSE(p.nextLevelButtonsHolder->activeSelf());
  EXPECT_TRUE(p.collectCoins->activeSelf());
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 2);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 0);
  p.OnNextLevelButtonPressed();  // a second press of the same level changes nothing
  // Ignored as well after the first press; otherwise 300 coins or a second level would turn up in
  // the checks below.
  p.OnNextLevelButtonPressed_DoubleCoins();
  // The coins are saved about 2.5 seconds after the press, so 2.4 must find none and 2.6 all 57.
  Seconds(2.4);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 0);
  Seconds(0.2);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 57);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 2);
  // Leaves time for the fade and the reload, so that Show opens the next level's panel.
  Seconds(1);

  ScreenShareEndPanel& next = Show();
  next.SetCoinsValueText(12);
  next.OnNextLevelButtonPressed_DoubleCoins();
  // The 1 comes from the first level's press; its repeated press did not count either.
  EXPECT_EQ(ScreenShareEndPanel::count, 1) << "double coins do not count";
  Seconds(2.6);
  // The 300 replaces the 12 earned on this level and is not added to it.
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 57 + 300);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 3);
}

TEST_F(SharePanel, SharingCapturesThePreviewAndLogsTheResult) {
  ScreenShareEndPanel& p = Show();
  p.OnScreenShootButtonPressed();
  Seconds(1);
  sheet.result = ShareResult::Failed;
  sheet.target = "";
  p.OnShareScreenButton();
  Frames(3);
  ASSERT_EQ(sheet.requests.size(), 1u);
  const ShareContent& c = sheet.requests[0];
  EXPECT_EQ(c.file, dir / "cache/shared img.png");
  EXPECT_EQ(c.subject, "Subject goes here");
  EXPECT_EQ(c.text, "@Quillbrook #Quillbrook @QuillbrookUK #QuillbrookUK");
  EXPECT_EQ(c.url.substr(c.url.size() - 6), "/jeans");
  size_t results = 0;
  for (const Json& e : Trace::Events("log")) {
    results += e["text"] == "Share result: Failed, selected app: ";
  }
  EXPECT_EQ(results, 1u);
  const Vec2 holder = p.preiviewHolder->Size();
  EXPECT_EQ(PngSize(c.file),
            std::make_pair(static_cast<int>(holder.x), static_cast<int>(holder.y)));
  EXPECT_TRUE(p.nextLevelButtonsHolder->activeInHierarchy()) << "a failed share goes on";
}

// Level after level, the same number of textures at the same point: a photo, its share
// capture, their preview sprites and the encode's copy all go with their level.
TEST_F(SharePanel, APhotoAndItsShareLeaveNoTextureToTheNextLevel) {
  std::vector<int> atStart;
  for (int level = 0; level < 4; ++level) {
    world.LoadSceneNow(0);
    Frames(2);
    atStart.push_back(Texture::LiveCount());
    ScreenShareEndPanel& p = Show();
    p.OnScreenShootButtonPressed();
    Seconds(1);
    p.OnShareScreenButton();
    Frames(3);
    EXPECT_GE(Texture::LiveCount(), atStart.back() + 1) << "the photo made no preview";
  }
  // The first level makes some art the first time it is asked for.
  for (size_t i = 2; i < atStart.size(); ++i) EXPECT_EQ(atStart[i], atStart[1]) << i;
}

// Once their file is written, the share's capture goes, and the full-size photo too when the
// preview shows it shrunk: only what is shown stays for the rest of the level.
TEST_F(SharePanel, AWrittenPhotoKeepsOnlyWhatItsPreviewShows) {
  ScreenShareEndPanel& p = Show();
  p.OnScreenShootButtonPressed();
  Frames(1);
  ASSERT_TRUE(p.t) << "no photo taken";
  const std::weak_ptr<Texture> photo = p.t;
  const int width = p.t->width(), height = p.t->height();
  Frames(1);
  ASSERT_TRUE(p.generatedSprite);
  const TexturePtr shown = p.generatedSprite->texture;
  // Drawn smaller than it is, the preview is a copy at the size it is drawn.
  const float scale = p.previewImage->rectTransform()->transform()->localScale.x;
  ASSERT_LT(scale, 1) << "the fixture's photo is wider than its preview";
  EXPECT_EQ(shown->width(), std::lround(static_cast<float>(width) * scale));
  EXPECT_EQ(shown->height(), std::lround(static_cast<float>(height) * scale));
  EXPECT_FALSE(p.t) << "the panel keeps the full-size photo beside its preview";
  Seconds(1);
  EXPECT_TRUE(photo.expired()) << "the full-size photo stays after its file is written";
  EXPECT_EQ(p.previewImage->sprite->texture, shown);
  EXPECT_FALSE(shown->Pixels().empty());
  p.OnShareScreenButton();
  Frames(1);
  ASSERT_TRUE(p.t);
  ASSERT_NE(p.t, shown);
  const std::weak_ptr<Texture> share = p.t;
  Frames(2);
  EXPECT_TRUE(share.expired()) << "the share's capture stays after its file is written";
}

// A missing pictures folder, then a disk that fails every write: one line for each failure,
// and the level goes on to the next one with its progress kept in memory.
TEST_F(SharePanel, FailingFilesAndSharesGiveALineAndTheLevelGoesOn) {
  DesktopShareSheet desktop(dir / "pictures");
  desktop.Attach(world);
  ShareSheet::SetCurrent(&desktop);
  ASSERT_EQ(std::system(("rm -rf '" + dir / "pictures" + "'").c_str()), 0);
  ScreenShareEndPanel& p = Show();
  p.OnScreenShootButtonPressed();
  Seconds(1);
  p.OnShareScreenButton();
  Frames(3);
  test::FaultOps faults;
  faults.fault = test::Fault::Write;
  // Writes start to fail only now, so the first error belongs to the share and the second to the
  // photo.
  Files::SetOps(&faults);
  p.OnScreenShootButtonPressed();
  Seconds(1);
  p.SetCoinsValueText(40);
  p.OnNextLevelButtonPressed();
  Seconds(3.2);
  // The fault object is local to this test, so the file layer must let go of it before the test
  // ends.
  Files::SetOps(nullptr);
  std::vector<std::string> errors = Errors();
  // One for the share, one for the photo and at least one more from the saves that follow.
  ASSERT_GE(errors.size(), 3u);
  EXPECT_NE(errors[0].find("share: the pictures folder"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("shared img.png"), std::string::npos) << errors[1];
  size_t failed = 0;
  for (const Json& e : Trace::Events("log")) {
    failed += e["text"] == "Share result: Failed, selected app: ";
  }
  EXPECT_EQ(failed, 1u);
  EXPECT_EQ(Count("scene"), 2u) << "the next level loaded";
  EXPECT_EQ(GameManager::instance->currentLevel, 2);
  EXPECT_EQ(GameManager::instance->currentCoinAmount, 40) << "kept for the next save";
  // The desktop sheet is a local too, so the current pointer is moved back to the member before it
  // goes out of scope.
  ShareSheet::SetCurrent(&sheet);
}

}  // namespace
}  // namespace denim
