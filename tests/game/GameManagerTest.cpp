/*
 * Plays coins and level progress through a loaded game and checks the live values, the labels on
 * screen and what reaches the preference store. Tests that need earlier progress set the
 * preferences before LoadGame, because the manager takes its totals from them while loading.
 * Opening the store again from its file plays the part of a new process, so what is read
 * afterwards had to be saved, not merely set.
 */
#include "game/GameManager.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/Prefs.h"
#include "platform/ui/Text.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::GameFixture;

class Progress : public GameFixture {};

TEST_F(Progress, FreshInstallShowsZeroCoinsAndCustomerOne) {
  LoadGame();
  EXPECT_EQ(GameManager::instance->currentCoinAmount, 0);
  EXPECT_EQ(GameManager::instance->currentLevel, 1);
  EXPECT_EQ(UIManager::instance->levelNumberText->text, "Customer 1");
  EXPECT_EQ(UIManager::instance->coinsText[0]->text, "0");
  EXPECT_EQ(world.targetFrameRate, 60);
}

TEST_F(Progress, EveryChangeIsWrittenAndSavedAtOnceEvenAZeroAdd) {
  LoadGame();
  GameManager& gm = *GameManager::instance;
  // Loading may already have logged store events, so this count is the index of the first new one.
  // One add logs two: the key write, then the save.
  const size_t saves = Count("store");
  gm.AddCoinsAmount(0);
  auto events = Trace::Events("store");
  ASSERT_EQ(events.size(), saves + 2);
  EXPECT_EQ(events[saves]["key"], "coinSaveId");
  EXPECT_EQ(events[saves + 1]["save"], true);
  gm.AddCoinsAmount(120);
  gm.LevelCompleted();
  // A new process reads what was saved.
  Prefs::Open(dir / "data/prefs.txt");
  // The default -1 can't pass for a stored total, so a missing key fails the test.
  EXPECT_EQ(Prefs::GetInt("coinSaveId", -1), 120);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", -1), 2);
}

TEST_F(Progress, LevelCompletedThenAKillKeepsTheNewLevelAndTheOldCoins) {
  Prefs::SetInt("coinSaveId", 40);
  Prefs::Save();
  LoadGame();
  GameManager::instance->LevelCompleted();
  // No AddCoinsAmount: the process dies in the share panel's 2.5 s wait.
  Prefs::Open(dir / "data/prefs.txt");
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 1), 2);
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), 40);
}

TEST_F(Progress, TotalsSaturateInsteadOfWrapping) {
  using L = std::numeric_limits<int32_t>;
  // The true sum would be 295 above the maximum, so the result stays at the maximum. The next line
  // is its mirror at the minimum.
  EXPECT_EQ(GameManager::SaturatingAdd(L::max() - 5, 300), L::max());
  EXPECT_EQ(GameManager::SaturatingAdd(L::min() + 5, -300), L::min());
  EXPECT_EQ(GameManager::SaturatingAdd(7, -3), 4);
  Prefs::SetInt("levelSaveId", L::max());
  Prefs::SetInt("coinSaveId", L::max() - 10);
  LoadGame();
  GameManager::instance->LevelCompleted();
  GameManager::instance->AddCoinsAmount(300);
  EXPECT_EQ(Prefs::GetInt("levelSaveId", 0), L::max());
  EXPECT_EQ(Prefs::GetInt("coinSaveId", 0), L::max());
}

TEST_F(Progress, ASecondGameManagerDestroysItsOwnObject) {
  LoadGame();
  GameManager* first = GameManager::instance.Get();
  SceneObject* second = world.CreateObject("GameManager2");
  second->AddComponent<GameManager>();
  Frames(1);
  EXPECT_EQ(GameManager::instance.Get(), first);
  EXPECT_EQ(world.Find("GameManager2", true), nullptr);
}

TEST_F(Progress, AfterAReloadTheHudShowsTheCoinsAddedJustBefore) {
  LoadGame();
  GameManager::instance->AddCoinsAmount(75);
  EXPECT_EQ(UIManager::instance->coinsText[0]->text, "0");  // labels wait for the reload
  GameManager::instance->OnRestartLevel();
  // The first frame ends with the scene load and the second lets the new objects start and fill
  // their labels.
  Frames(2);
  EXPECT_EQ(UIManager::instance->coinsText[0]->text, "75");
}

}  // namespace
}  // namespace denim
