/*
 * Takes the end panel from the percentage handed to SetProgreesVale to the load of the next level.
 * That value becomes both the coins earned and the target of a count-up sequence. The next-level
 * press then starts the coin burst and a second sequence that pays out and moves on.
 * SetProgreesVale has to come before the press, since the coin counter and the payout both read
 * earnedValue.
 */
#include "ui/WinPanel.h"

#include <algorithm>
#include <string>

#include "audio/AudioManagerMain.h"
#include "game/GameManager.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsManager.h"
#include "ui/CoinCounter.h"
#include "ui/CoinsCollectSpawner.h"
#include "ui/UIManager.h"

namespace denim {

Ref<WinPanel> WinPanel::ins;
int32_t WinPanel::count = 0;

void WinPanel::OnEnable() {
  nextLevelButtonsHolder->SetActive(true);
}

// Stores itself before its first frame, without a check.
void WinPanel::Start() {
  ins = Ref<WinPanel>(this);
}

void WinPanel::SetProgreesVale(float value) {
  earnedValue = static_cast<int32_t>(value);
  earnedCoinsText->SetText(std::to_string(earnedValue));
  isEnouphText->SetText(std::to_string(earnedValue) + " is enough");
  StartSequence(AnimProgressValue(value));
}

Sequence WinPanel::AnimProgressValue(float value) {
  float time = 0;
  co_await NextFrame{};
  while (time < kCountSeconds) {
    time += Time::deltaTime();
    // The last frame can step past kCountSeconds, so the fraction is capped at 1. With value 80,
    // 0.75 s gives f = 0.5, the label "40%" and a fill of 0.4.
    const float f = std::clamp(time / kCountSeconds, 0.0f, 1.0f);
    progressText->SetText(std::to_string(static_cast<int32_t>(value * f)) + "%");
    progresssSlider->fillAmount = value * f / 100;
    co_await NextFrame{};
  }
  progressText->SetText(std::to_string(static_cast<int32_t>(value)) + "%");
  progresssSlider->fillAmount = value / 100;
}

void WinPanel::OnNextLevelButtonPressed() {
  // One way on per level: the coins are added once.
  if (leaving_) return;
  leaving_ = true;
  count += 1;
  if (count > 2) {
    if (AdsManager::ins) AdsManager::ins->ShowInterstitial();
    // Starts over even when no AdsManager exists, so the next request is again three presses away.
    count = 0;
  }
  nextLevelButtonsHolder->SetActive(false);
  if (CoinCounter* counter = CoinCounter::OfBurst(collectCoins.Get())) {
    counter->Expect(earnedValue, collectCoins->GetComponent<CoinsCollectSpawner>()->numberOfCoins);
  }
  collectCoins->SetActive(true);
  if (AudioManagerMain::instance) AudioManagerMain::instance->Play("coin");
  StartSequence(LoadNextLevelWait());
}

void WinPanel::OnDoubleCoinsButtonPressed() {
  if (!AdsManager::ins) {
    Log::Line("rewarded Ad not ready...");
    return;
  }
  AdsManager::ins->ShowRewardedAd(RewardTypes::doublecoins);
}

Sequence WinPanel::LoadNextLevelWait() {
  co_await Seconds{2.5f};
  // Read after the wait, so the payout is whatever earnedValue holds 2.5 s after the press.
  GameManager::instance->AddCoinsAmount(earnedValue);
  UIManager::instance->LoadNextLevel();
}

}  // namespace denim
