/*
 * Turns the command line into one checked Options value, works out the seed and holds the usage
 * text. ParseOptions walks the arguments once, sending numbers and sizes through small strict
 * converters, and stops at the first bad one with a message in `error`. Rules that span several
 * options are checked after the loop, so the order of the arguments does not matter to them.
 * ResolveSeed relies on the seedGiven and headless flags set there, so it belongs after parsing.
 */
#include "app/Options.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace denim {

namespace {
// The longest --max-time: some eleven days of game time.
constexpr double kMaxMaxTime = 1e6;

// The whole string must be a number, so "0.5s" fails because `end` stops at the s. errno is
// cleared first since strtod sets it only on a range error. An empty string leaves `end` at the
// terminator and needs its own test, and isfinite turns away "inf" and "nan", which strtod
// accepts.
bool ToDouble(const std::string& s, double& out) {
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && errno == 0 && *end == '\0' && std::isfinite(out);
}

bool ToInt(const std::string& s, long long& out) {
  errno = 0;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && errno == 0 && *end == '\0';
}

// "WxH", each 16 to 8192.
bool ToSize(const std::string& v, int& width, int& height) {
  const size_t x = v.find('x');
  long long w = 0, h = 0;
  // The npos test comes first because npos + 1 would wrap to 0. "540x960" splits into 540 and 960,
  // while "540x" leaves an empty height that ToInt refuses. The outputs are written only after
  // every test passes.
  if (x == std::string::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) || w < 16 ||
      h < 16 || w > 8192 || h > 8192) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}
}  // namespace

uint64_t SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  uint64_t x =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  // splitmix64's finaliser: launches a moment apart get unrelated seeds.
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  // Keeps the low 53 bits, so the result is at most 2^53 - 1.
  return x & ((uint64_t{1} << 53) - 1);
}

void ResolveSeed(Options& o) {
  // A headless run without --seed keeps the default already in Options. SessionRecorder::Begin
  // writes o.seed into its replay line, so the seed has to be settled before that.
  if (o.seedGiven || o.headless) return;
  o.seed = SeedFromClock();
}

std::string UsageText() {
  return "usage: denim [--headless --script FILE] [--trace FILE] [--seed N] [--dt S]\n"
         "             [--size WxH] [--data-dir DIR] [--cache-dir DIR] [--pictures-dir DIR]\n"
         "             [--max-time S] [--frames DIR] [--ads SPEC] [--ads-debug] [--autoplay N]\n"
         "             [--scene NAME] [--list-controls] [--record FILE]\n"
         "             [--window WxH] [--fullscreen] [--fill-cache DIR]\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves `i` past it, so in "--seed -5" the
    // -5 reaches the range check instead of being read as an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--list-controls") {
      o.listControls = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--record") {
      if (!value(o.record)) return std::nullopt;
    } else if (a == "--window") {
      if (!value(v)) return std::nullopt;
      if (!ToSize(v, o.windowWidth, o.windowHeight)) {
        error = "bad --window \"" + v + "\" (WxH, 16 to 8192)";
        return std::nullopt;
      }
      o.windowGiven = true;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--trace") {
      if (!value(o.trace)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--cache-dir") {
      if (!value(o.cacheDir)) return std::nullopt;
    } else if (a == "--fill-cache") {
      if (!value(o.fillCache)) return std::nullopt;
    } else if (a == "--pictures-dir") {
      if (!value(o.picturesDir)) return std::nullopt;
    } else if (a == "--frames") {
      if (!value(o.framesDir)) return std::nullopt;
    } else if (a == "--ads") {
      if (!value(o.ads)) return std::nullopt;
      // A bad spec is said once and the run plays on with the default network.
      std::string why;
      std::optional<AdNetworkProfile> spec = AdNetworkProfile::Parse(o.ads, why);
      // Both fields are set every time, so with a repeated --ads a later good spec also clears the
      // problem left by an earlier bad one.
      o.adSpec = spec ? *spec : AdNetworkProfile{};
      o.adsProblem = spec ? "" : why;
    } else if (a == "--ads-debug") {
      o.adsDebug = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--seed") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      if (!ToInt(v, n) || n < 0) {
        error = "bad --seed \"" + v + "\"";
        return std::nullopt;
      }
      o.seed = static_cast<uint64_t>(n);
      o.seedGiven = true;
    } else if (a == "--dt") {
      double d = 0;
      if (!value(v)) return std::nullopt;
      if (!ToDouble(v, d) || d <= 0 || d > 1) {
        error = "bad --dt \"" + v + "\" (seconds, 0.0001 to 1)";
        return std::nullopt;
      }
      // Split from the range test above to give its own reason: 0.00005 would need 20000 frames
      // for one second.
      if (d < kMinDt) {
        error = "--dt " + v + " is too small: a second of game time would take over 10000 frames";
        return std::nullopt;
      }
      o.dt = d;
    } else if (a == "--max-time") {
      double d = 0;
      if (!value(v)) return std::nullopt;
      if (!ToDouble(v, d) || d <= 0 || d > kMaxMaxTime) {
        error = "bad --max-time \"" + v + "\" (seconds of game time, above 0, at most 1e6)";
        return std::nullopt;
      }
      o.maxTime = d;
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      if (!ToSize(v, o.width, o.height)) {
        error = "bad --size \"" + v + "\" (WxH, 16 to 8192)";
        return std::nullopt;
      }
      o.sizeGiven = true;
    } else if (a == "--autoplay") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      // Zero is refused because autoplay 0 means it is off.
      if (!ToInt(v, n) || n < 1 || n > 100000) {
        error = "bad --autoplay \"" + v + "\"";
        return std::nullopt;
      }
      o.autoplay = static_cast<int>(n);
    } else if (a == "--help" || a == "-h") {
      // An empty error with nullopt marks a request for help; the failures here all set a message.
      error = "";
      return std::nullopt;
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // Before --window there was only --size, which a window took as its own.
  if (!o.windowGiven && o.sizeGiven) {
    o.windowWidth = o.width;
    o.windowHeight = o.height;
  }
  if (o.autoplay > 0 && !o.script.empty()) {
    error = "--autoplay plays by itself; it takes no --script";
    return std::nullopt;
  }
  if (!o.fillCache.empty()) {
    // The fill makes art and sound only: no window, nothing played.
    if (!o.cacheDir.empty() && o.cacheDir != o.fillCache) {
      error = "--fill-cache names the cache folder itself; it takes no other --cache-dir";
      return std::nullopt;
    }
    if (!o.script.empty() || o.autoplay > 0 || o.listControls) {
      error = "--fill-cache fills the cache and exits; it plays nothing";
      return std::nullopt;
    }
    o.cacheDir = o.fillCache;
    // Being headless also makes ResolveSeed leave the seed alone.
    o.headless = true;
  }
  return o;
}

}  // namespace denim
