/*
 * Turns the --ads text into a profile of the simulated network, or into a one-line error. Parse
 * walks the comma-separated pairs from left to right, checks their values through ToNumber, ToSeed
 * or AdErrorFromName, and stops at the first fault. Pairs left out keep the struct's defaults, and
 * watch stays empty so that WatchSeconds can choose by format.
 */
#include "platform/services/AdNetworkProfile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>

namespace denim {

namespace {
// strtod alone is too lenient: it stops quietly at trailing text and reads an empty string as 0.
// So "0.5x" fails on *end, "" on the empty test, "1e999" on errno and "nan" on isfinite. out is
// written even when the result is false.
bool ToNumber(const std::string& s, double lo, double hi, double& out) {
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && errno == 0 && *end == '\0' && std::isfinite(out) && out >= lo && out <= hi;
}

// strtoull takes a minus sign and wraps the value, so "-1" would become 18446744073709551615; a
// leading sign is refused first. A number past 64 bits sets errno.
bool ToSeed(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  out = std::strtoull(s.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}
}  // namespace

double AdNetworkProfile::WatchSeconds(AdFormat format) const {
  if (watch) return *watch;
  return format == AdFormat::Interstitial ? kInterstitialWatch : kRewardedWatch;
}

std::optional<AdNetworkProfile> AdNetworkProfile::Parse(std::string_view text, std::string& error) {
  AdNetworkProfile spec;
  const std::string all(text);
  if (all == "none") {
    spec.none = true;
    spec.error = AdErrorCode::NoNetwork;
    return spec;
  }
  if (all.empty()) {
    error =
        "bad --ads \"\": give key=value pairs (fill, latency, seed, watch, error, showfail) "
        "or none";
    return std::nullopt;
  }
  std::set<std::string> seen;
  size_t start = 0;
  // With <=, a trailing comma yields one last empty pair: "fill=1," has size 7 and start becomes
  // 7, so the text is refused as not key=value.
  while (start <= all.size()) {
    const size_t comma = std::min(all.find(',', start), all.size());
    const std::string pair = all.substr(start, comma - start);
    start = comma + 1;
    const size_t eq = pair.find('=');
    auto bad = [&](const std::string& why) {
      error = "bad --ads \"" + all + "\": " + why;
      return std::nullopt;
    };
    if (eq == std::string::npos) return bad("\"" + pair + "\" is not key=value");
    const std::string key = pair.substr(0, eq);
    const std::string value = pair.substr(eq + 1);
    if (!seen.insert(key).second) return bad(key + " given twice");
    double d = 0;
    if (key == "fill") {
      if (!ToNumber(value, 0, 1, d)) return bad("fill must be a number from 0 to 1");
      spec.fill = d;
    } else if (key == "latency") {
      if (!ToNumber(value, 0, 60, d)) return bad("latency must be seconds from 0 to 60");
      spec.latency = d;
    } else if (key == "watch") {
      if (!ToNumber(value, 0, 600, d)) return bad("watch must be seconds from 0 to 600");
      spec.watch = d;
    } else if (key == "showfail") {
      if (!ToNumber(value, 0, 1, d)) return bad("showfail must be a number from 0 to 1");
      spec.showFail = d;
    } else if (key == "seed") {
      if (!ToSeed(value, spec.seed)) return bad("seed must be a whole number, 0 or more");
    } else if (key == "error") {
      const std::optional<AdErrorCode> code = AdErrorFromName(value);
      if (!code) return bad("no error code named \"" + value + "\"");
      spec.error = *code;
    } else {
      return bad("unknown key \"" + key + "\"");
    }
    if (comma == all.size()) break;
  }
  return spec;
}

}  // namespace denim
