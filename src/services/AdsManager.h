// The game's only contact with the ad-mediation SDK: initialises it on the first scene, keeps
// one interstitial and one rewarded ad loaded (failed loads retry after 2, 4, ... 64 s), shows
// the banner for the whole run, shows interstitials for the end panels and pays rewarded ads
// by the type the caller gave. Survives scene loads, so its handlers and pending retries
// outlive the level reloads. Every ad-unit and key field is a setting (see AdSettings.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "services/RewardType.h"

namespace denim {

class Button;
class AdSdk;
struct AdErrorInfo;
struct AdInfo;
struct AdReward;
struct SdkConfiguration;

class AdsManager : public Component {
 public:
  static Ref<AdsManager> ins;

  std::string adSdkKey;
  std::string Android_banner;
  std::string Android_Inter;
  std::string Android_rewarded;
  std::string Android_rewardedInter;
  std::string Android_MRec;
  std::string IOS_banner;
  std::string IOS_Inter;
  std::string IOS_rewarded;
  std::string IOS_rewardedInter;
  std::string IOS_MRec;
  Ref<Button> mediationDebuggerButton;
  bool isMRecShowing = false;
  int interstitialRetryAttempt = 0;
  int rewardedRetryAttempt = 0;
  int rewardedInterstitialRetryAttempt = 0;
  RewardType rewardType = RewardTypes::keys;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowInterstitial();
  void ShowRewardedAd(RewardType reward);
  // Whether ShowRewardedAd would show one now (a press can say so when it would not).
  bool RewardedAdReady() const;
  void ShowRewardedInterstitialAd();
  void ToggleBannerVisibility();

  // The delay of the n-th load failure in a row: 2^min(6, n) seconds.
  static double RetryDelay(int attempt);

  // --- internal, public for the SDK's handlers and tests ---
  void OnAdSdkReady(const SdkConfiguration& config);
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void InitializeRewardedAds();
  void LoadRewardedAd();
  void InitializeRewardedInterstitialAds();
  void LoadRewardedInterstitialAd();
  void InitializeBannerAds();
  void InitializeMRecAds();
  void ToggleMRecVisibility();

  void OnInterstitialLoadedEvent(const std::string& unit, const AdInfo& info);
  void OnInterstitialFailedEvent(const std::string& unit, const AdErrorInfo& error);
  void InterstitialFailedToDisplayEvent(const std::string& unit, const AdErrorInfo& error,
                                        const AdInfo& info);
  void OnInterstitialDismissedEvent(const std::string& unit, const AdInfo& info);
  void OnInterstitialRevenuePaidEvent(const std::string& unit, const AdInfo& info);

  void OnRewardedAdLoadedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedAdFailedEvent(const std::string& unit, const AdErrorInfo& error);
  void OnRewardedAdFailedToDisplayEvent(const std::string& unit, const AdErrorInfo& error,
                                        const AdInfo& info);
  void OnRewardedAdDisplayedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedAdClickedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedAdDismissedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& unit, const AdReward& reward,
                                       const AdInfo& info);
  void OnRewardedAdRevenuePaidEvent(const std::string& unit, const AdInfo& info);

  void OnRewardedInterstitialAdLoadedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedInterstitialAdFailedEvent(const std::string& unit, const AdErrorInfo& error);
  void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& unit,
                                                    const AdErrorInfo& error, const AdInfo& info);
  void OnRewardedInterstitialAdDisplayedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedInterstitialAdClickedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedInterstitialAdDismissedEvent(const std::string& unit, const AdInfo& info);
  void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& unit, const AdReward& reward,
                                                   const AdInfo& info);
  void OnRewardedInterstitialAdRevenuePaidEvent(const std::string& unit, const AdInfo& info);

  void OnBannerAdLoadedEvent(const std::string& unit, const AdInfo& info);
  void OnBannerAdFailedEvent(const std::string& unit, const AdErrorInfo& error);
  void OnBannerAdClickedEvent(const std::string& unit, const AdInfo& info);
  void OnBannerAdRevenuePaidEvent(const std::string& unit, const AdInfo& info);

  void OnMRecAdLoadedEvent(const std::string& unit, const AdInfo& info);
  void OnMRecAdFailedEvent(const std::string& unit, const AdErrorInfo& error);
  void OnMRecAdClickedEvent(const std::string& unit, const AdInfo& info);
  void OnMRecAdRevenuePaidEvent(const std::string& unit, const AdInfo& info);

 private:
  // Counter + 1, the two log entries, and the load scheduled by name after the delay.
  void BackOff(int& counter, const AdErrorInfo& error, const char* failureText,
               const std::string& loadName, void (AdsManager::*load)());
  void PayOut();
  // Handlers reach this manager through a Ref, so one that outlives it does nothing.
  template <class... Args>
  auto Handler(void (AdsManager::*fn)(Args...));
  template <class Event, class Fn>
  void Listen(Event& event, Fn fn);
  void Unregister();

  // The SDK the handlers were registered with, and their ids there, to remove them again.
  AdSdk* sdk_ = nullptr;
  std::vector<std::function<void()>> removals_;
};

}  // namespace denim
