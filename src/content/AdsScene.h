// A small scene of our own that shows the ad network's pieces (`--scene ads`): it sets the
// key from the ad settings, initialises, keeps an interstitial and a rewarded ad loaded,
// shows the banner, and has a button for each full-screen ad and the mediation debugger.
// It is the living example of the ad SDK for whoever writes the game's ad code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/ui/Text.h"

namespace denim {

class AdsShowcase : public Component {
 public:
  std::string interUnit;
  std::string rewardedUnit;
  std::string bannerUnit;
  Ref<Text> status;  // what the scene heard last
  int rewards = 0;

  void Start() override;
  // The SDK outlives the scene: its handlers must not reach a destroyed showcase.
  void OnDestroy() override;

  void ShowInterstitial();
  void ShowRewarded();
  void OpenDebugger();

 private:
  void Say(const std::string& line);
  std::vector<std::function<void()>> unhook_;
};

void BuildAdsScene();

}  // namespace denim
