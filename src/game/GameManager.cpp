/*
 * Awake loads both numbers, Start shows them, and each later change goes through SaturatingAdd
 * before it is stored.
 */
#include "game/GameManager.h"

#include <limits>

#include "platform/Prefs.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "ui/UIManager.h"

namespace denim {

Ref<GameManager> GameManager::instance;

void GameManager::Awake() {
  // A duplicate stops here, before it reads the store or sets the frame rate.
  if (!RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate)) return;
  // With nothing stored yet, the player begins with 0 coins at level 1.
  currentCoinAmount = Prefs::GetInt(coinSaveID, 0);
  currentLevel = Prefs::GetInt(levelSaveId, 1);
  Application::SetTargetFrameRate(60);
}

void GameManager::Start() {
  UIManager::instance->UpdateCoinsText(currentCoinAmount);
  UIManager::instance->ChangeLevelNumber(currentLevel);
}

int32_t GameManager::SaturatingAdd(int32_t a, int32_t b) {
  // The 64-bit sum cannot overflow, so the range can be tested afterwards: 2147483647 + 1 is held
  // as 2147483648 and comes back as 2147483647.
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

void GameManager::AddCoinsAmount(int32_t value) {
  currentCoinAmount = SaturatingAdd(currentCoinAmount, value);
  Prefs::SetInt(coinSaveID, currentCoinAmount);
  Prefs::Save();
}

void GameManager::LevelCompleted() {
  currentLevel = SaturatingAdd(currentLevel, 1);
  Prefs::SetInt(levelSaveId, currentLevel);
  Prefs::Save();
}

void GameManager::OnRestartLevel() {
  SceneManager::LoadScene(0);
}

}  // namespace denim
