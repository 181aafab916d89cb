// What the simulated ad network puts on screen, as a platform-owned overlay above the game's
// UI (its own canvas, drawn last, surviving scene loads):
//   AdOverlay     a full-screen card for an interstitial or rewarded ad, with a countdown;
//                 AdCloseButton shows when it ends; a rewarded ad also has AdSkipButton
//                 (close now, no reward) while it runs; AdLearnMoreButton is the ad's click;
//   BannerAd      a strip along the bottom edge (tapping it is the banner's click);
//   MediationDebugger  a card listing the ad units and their states, closed by
//                 MediationDebuggerCloseButton.
// The overlay only draws and reports presses; the network decides what they mean.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"
#include "platform/services/AdSdk.h"

namespace denim {

class SceneObject;
class Text;
class Image;

class AdOverlay {
 public:
  struct Presses {
    std::function<void()> close;      // AdCloseButton
    std::function<void()> skip;       // AdSkipButton
    std::function<void()> learnMore;  // AdLearnMoreButton
    std::function<void()> banner;     // BannerAd
    std::function<void()> debuggerClose;
  };

  // The banner strip's height in UI units of the 1080 x 1920 reference canvas; the game's
  // layout keeps its controls above it.
  static constexpr float kBannerHeight = 160;
  // Above every game canvas.
  static constexpr int kSortingOrder = 1000;

  explicit AdOverlay(Presses presses);
  // Takes its objects out of the World they live in (their presses would reach nobody).
  ~AdOverlay();
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  // Builds the overlay's objects in the current World when they are missing (first use, or
  // after the World they lived in ended).
  void Ensure();

  void ShowCard(AdFormat format);
  // Seconds left of the countdown; at 0 or less the close control shows.
  void SetCountdown(double secondsLeft);
  void HideCard();
  bool CardShown() const;

  void SetBanner(bool shown, Color background);
  bool BannerShown() const;

  void ShowDebugger(const std::vector<std::string>& lines);
  void HideDebugger();
  bool DebuggerShown() const;

  static constexpr int kDebuggerRows = 10;

 private:
  void Build();

  Presses presses_;
  AdFormat cardFormat_ = AdFormat::Interstitial;
  Ref<SceneObject> root_;
  Ref<SceneObject> card_;
  Ref<SceneObject> close_;
  Ref<SceneObject> skip_;
  Ref<SceneObject> ring_;
  Ref<Text> countdown_;
  Ref<Text> headline_;
  Ref<Image> art_;
  Ref<Text> kind_;
  Ref<SceneObject> banner_;
  Ref<Image> bannerImage_;
  Ref<SceneObject> debugger_;
  std::vector<Ref<Text>> debuggerRows_;
};

}  // namespace denim
