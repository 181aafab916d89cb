/*
 * Drives the in-game UI through a loaded game and checks what the player would see: icon sprites,
 * label text, fill amounts and active flags. Most tests call LoadGame first, act through Ui(),
 * then let simulated time pass where an effect is animated. The fade-in test loads the scene
 * itself, because it has to observe the very first frames. Vibrations, sounds and scene loads are
 * read back from recorded events.
 */
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include "audio/AudioManagerMain.h"
#include "content/GameArt.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

using test::GameFixture;

class Hud : public GameFixture {
 protected:
  UIManager& Ui() { return *UIManager::instance; }
  // "i", "d" or "-" per icon: under way, done, authored.
  std::string Icons() {
    std::string out;
    for (auto& img : Ui().stateImages) {
      out += img->sprite == Ui().inStateSprite     ? 'i'
             : img->sprite == Ui().completedSprite ? 'd'
                                                   : '-';
    }
    return out;
  }
  void ResetIcons() {
    for (auto& img : Ui().stateImages) img->sprite = GameArt::StageTodo();
  }
};

TEST_F(Hud, ProgressIconsForEveryValueAndAVibrationFirstAlways) {
  LoadGame();
  struct Case {
    int value;
    const char* icons;
  };
  // Value n marks icon n as under way and icon n-1 as done, so 2 gives "-di-". 4 has no icon of
  // its own and only finishes the last one; values outside 0 to 4 touch no icon but still vibrate.
  const Case cases[] = {{0, "i---"}, {1, "di--"}, {2, "-di-"},  {3, "--di"},
                        {4, "---d"}, {5, "----"}, {-1, "----"}, {7, "----"}};
  for (const Case& c : cases) {
    ResetIcons();
    const size_t buzzes = Vibrations().size();
    Ui().ChangeProgressState(c.value);
    EXPECT_EQ(Icons(), c.icons) << c.value;
    EXPECT_EQ(Vibrations().size(), buzzes + 1) << c.value;
    EXPECT_EQ(Vibrations().back(), 100);
  }
  // Without a reset between the calls the icons add up: 0 leaves its "i" in place when 4 marks the
  // last icon.
  ResetIcons();
  Ui().ChangeProgressState(0);
  Ui().ChangeProgressState(4);
  EXPECT_EQ(Icons(), "i--d");
}

TEST_F(Hud, CountersLabelsAndButtons) {
  LoadGame();
  // Remaining progress is floored at zero for display, while a negative coin amount below is shown
  // as it is.
  Ui().SetProgressTrackValues(-3, 0.5f);
  EXPECT_EQ(Ui().remainProgressText->text, "0");
  EXPECT_EQ(Ui().counterFillImage->fillAmount, 0.5f);
  Ui().UpdateCoinsText(-42);
  EXPECT_EQ(Ui().coinsText[0]->text, "-42");
  // With no labels to write to, the amount must still be stored.
  Ui().coinsText.clear();
  Ui().UpdateCoinsText(9);
  EXPECT_EQ(Ui().currentCoinsAmount, 9);
  Ui().ActivateDoneButton();
  EXPECT_TRUE(Ui().doneButton->activeSelf());
  Ui().DeActivateDoneButton();
  EXPECT_FALSE(Ui().doneButton->activeSelf());
  Ui().ShowSecondHandHolder({12, -30});
  EXPECT_TRUE(Ui().secondHandHolder->activeSelf());
}

TEST_F(Hud, FadeFromWhiteEndsAfterOneFrameWhenTheFrameIsLong) {
  world.LoadSceneNow(0);
  world.Step(0.6);  // Start runs FadeOut's first step at full white
  EXPECT_EQ(Ui().fadeImage->color, Color::White());
  EXPECT_TRUE(Ui().fadeImage->gameObject()->activeSelf());
  world.Step(0.6);
  EXPECT_FALSE(Ui().fadeImage->gameObject()->activeSelf());
}

TEST_F(Hud, LoadNextLevelFadesToWhiteInHalfASecondThenReloads) {
  LoadGame();
  Seconds(1);
  // This reference turns false once its object is destroyed, which is how the reload is detected:
  // still alive at 0.45 s, gone by 0.55 s.
  Ref<UIManager> old = UIManager::instance;
  Ui().LoadNextLevel();
  Seconds(0.45);
  EXPECT_TRUE(old);
  EXPECT_GT(Ui().fadeImage->color.a, 0.8f);
  Seconds(0.1);
  EXPECT_FALSE(old);  // the reloaded scene has a new one
  EXPECT_TRUE(UIManager::instance);
  EXPECT_EQ(Count("scene"), 2u);
}

TEST_F(Hud, NoAdNoticeTwiceRunsTwoSequencesAndTheFirstToEndHidesIt) {
  LoadGame();
  Ui().ShowNoAdAvailbeText();
  Seconds(0.4);
  Ui().ShowNoAdAvailbeText();
  // By now 0.85 s have passed since the first call but only 0.45 s since the second, whose own
  // sequence is still running.
  Seconds(0.45);
  EXPECT_FALSE(Ui().noAdText->gameObject()->activeSelf());  // the first ended at 0.8 s
}

TEST_F(Hud, StartPopsOnlyWhileEffectsAreOnButTheLevelStartsAnyway) {
  LoadGame();
  AudioManagerMain::instance->DisableSFX();
  Ui().OnStartGamePressed();
  Seconds(0.3);
  int pops = 0;
  for (const Json& e : Trace::Events("sound")) pops += e["name"] == "pop";
  EXPECT_EQ(pops, 0);
  EXPECT_EQ(Count("stage"), 1u);
  AudioManagerMain::instance->EnableSFX();
}

}  // namespace
}  // namespace denim
