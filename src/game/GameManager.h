// Keeps what outlives a level: the coin total and the level number, read from the store when
// the scene is created and written back (and saved) the moment they change. Owns the reload.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace denim {

class GameManager : public Component {
 public:
  static Ref<GameManager> instance;

  int32_t currentCoinAmount = 0;
  int32_t currentLevel = 1;
  const std::string coinSaveID = "coinSaveId";
  const std::string levelSaveId = "levelSaveId";

  void Awake() override;
  void Start() override;

  // Adds to the coin total and saves it; the coin labels are left alone until the reload.
  void AddCoinsAmount(int32_t value);
  int32_t GetCoinsAmount() const { return currentCoinAmount; }
  void LevelCompleted();
  // Loads scene 0 again at the end of this frame.
  void OnRestartLevel();

  // Saturating add: progress never wraps to a negative total.
  static int32_t SaturatingAdd(int32_t a, int32_t b);
};

}  // namespace denim
