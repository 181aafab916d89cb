// How the simulated ad network behaves, from `--ads SPEC`: comma-separated key=value pairs,
//   fill=P       chance that a load fills, 0..1 (default 1)
//   latency=S    seconds from a load (or initialise) to its answer, 0..60 (default 0.5)
//   seed=N       seed of the fill draws (default 1)
//   watch=S      the ad card's countdown, 0..600 s (default 3 for an interstitial, 5 rewarded)
//   error=NAME   the error code of a load that does not fill (default NO_FILL)
//   showfail=P   chance that showing a ready ad fails with DISPLAY_FAILED, 0..1 (default 0)
// or `none`: the network is out, every load fails with NO_NETWORK.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/AdSdk.h"

namespace denim {

struct AdNetworkProfile {
  double fill = 1;
  double latency = 0.5;
  uint64_t seed = 1;
  std::optional<double> watch;  // none: 3 s interstitial, 5 s rewarded
  AdErrorCode error = AdErrorCode::NoFill;
  double showFail = 0;
  bool none = false;

  static constexpr double kInterstitialWatch = 3;
  static constexpr double kRewardedWatch = 5;

  // The countdown of a full-screen ad of `format`.
  double WatchSeconds(AdFormat format) const;

  // nullopt with `error` set to one line saying what is wrong.
  static std::optional<AdNetworkProfile> Parse(std::string_view text, std::string& error);
};

}  // namespace denim
