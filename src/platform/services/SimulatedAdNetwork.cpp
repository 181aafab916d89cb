/*
 * Plays the part of an ad SDK inside the game: a seeded draw decides whether a load fills, an
 * overlay shows the ads, and events are posted to a queue instead of being raised inside the call.
 * The hook set by Attach pumps that queue and then ticks the countdown. A full-screen unit goes
 * from Load to Ready, Show uses it up, and the overlay's buttons end it through CloseShown.
 * Banners and medium rectangles keep their own state, from which RefreshBanner works out the
 * strip. A load can succeed only once initialisation has finished.
 */
#include "platform/services/SimulatedAdNetwork.h"

#include <cmath>
#include <cstdio>

#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/World.h"

namespace denim {

namespace {
constexpr const char* kNetworkName = "Simulated";
constexpr double kRevenue = 0.002;  // dollars an impression, for revenue events
constexpr const char* kRewardLabel = "reward";
constexpr int kRewardAmount = 1;

// SplitMix64: the state moves on by a fixed step and the result is a scrambled copy of it, so
// equal seeds give equal sequences.
uint64_t SplitMix(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Rounds to the nearest whole percent: 0.876 gives "88%".
std::string Percent(double p) {
  return std::to_string(static_cast<int>(std::lround(p * 100))) + "%";
}

// %g drops trailing zeros: 1.50 gives "1.5 s" and 2.0 gives "2 s".
std::string SecondsText(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}
}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkProfile spec, AdSettings settings)
    : spec_(spec),
      settings_(std::move(settings)),
      rng_(spec.seed),
      overlay_(AdOverlay::Presses{[this] { PressClose(); }, [this] { PressSkip(); },
                                  [this] { PressLearnMore(); }, [this] { PressBanner(); },
                                  [this] { overlay_.HideDebugger(); }}),
      token_(std::make_shared<SimulatedAdNetwork*>(this)) {}

// The world's hook can outlive this object. It checks the token first and returns when the token
// is gone or null.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  *token_ = nullptr;
}

void SimulatedAdNetwork::Attach(World& world) {
  // Built now, hidden, so the run's control list names the overlay's controls.
  if (World::CurrentOrNull() == &world) overlay_.Ensure();
  // Held weakly, so the hook left in the world does not keep the token alive.
  std::weak_ptr<SimulatedAdNetwork*> weak = token_;
  world.hooks.callbacks.push_back([weak] {
    auto t = weak.lock();
    if (!t || !*t) return;
    (*t)->queue_.Pump();
    (*t)->Tick();
  });
}

// Real clock of the current world. Without a world the time stays 0, so a countdown started there
// does not move.
double SimulatedAdNetwork::Now() {
  const World* w = World::CurrentOrNull();
  return w ? w->realTime : 0;
}

// ---------------------------------------------------------------- trace and names

std::string SimulatedAdNetwork::UnitLabel(AdFormat format, const std::string& unit) const {
  // Traces name the settings field a unit belongs to, not the unit id itself.
  if (unit.empty()) return "";
  const std::string field = settings_.FieldOf(format, unit);
  return field.empty() ? "unknown" : field;
}

void SimulatedAdNetwork::TraceCall(const char* call, std::optional<AdFormat> format,
                                   const std::string& unit, int ready) const {
  Json f = {{"call", call}};
  if (format) {
    f["format"] = AdFormatName(*format);
    f["unit"] = UnitLabel(*format, unit);
  }
  // A negative `ready` leaves the field out; IsReady passes 1 or 0.
  if (ready >= 0) f["ready"] = ready == 1;
  Trace::Emit("ad", f);
}

void SimulatedAdNetwork::TraceEvent(const char* event, AdFormat format, const std::string& unit,
                                    const AdErrorCode* error) const {
  Json f = {{"event", event}, {"format", AdFormatName(format)}, {"unit", UnitLabel(format, unit)}};
  if (error) f["error"] = AdErrorName(*error);
  Trace::Emit("ad", f);
}

AdInfo SimulatedAdNetwork::InfoOf(AdFormat format, const std::string& unit) const {
  return AdInfo{unit, format, kNetworkName, kRevenue};
}

// Dropping 11 of 64 bits leaves 53, as many as a double holds exactly, and the factor is 2 to the
// power -53. The largest result is therefore just below 1. Outcomes for a seed depend on the order
// of draws, so an extra draw anywhere shifts the later ones.
double SimulatedAdNetwork::Draw() {
  // 53 random bits: a double in [0, 1).
  return static_cast<double>(SplitMix(rng_) >> 11) * (1.0 / 9007199254740992.0);
}

bool SimulatedAdNetwork::Fills() {
  if (spec_.none) return false;
  // The comparison is strict and Draw stays below 1, so a fill of 1 succeeds each time and a fill
  // of 0 never does.
  return Draw() < spec_.fill;
}

// ---------------------------------------------------------------- initialising

void SimulatedAdNetwork::SetSdkKey(const std::string& key) {
  TraceCall("setKey", std::nullopt, "");
  key_ = key;
}

void SimulatedAdNetwork::InitializeSdk() {
  TraceCall("init", std::nullopt, "");
  // Without a key nothing is posted and initialized_ stays as it is, so loads go on failing with
  // NotInitialized. The reason is logged once at most.
  if (key_.empty()) {
    // A refused ads.json has said that ads are off.
    if (!refusedLogged_ && !settings_.fileRefused) {
      Log::Line(
          "ads: no SDK key (ads.json in the data folder, or DENIM_ADS_SDK_KEY); playing "
          "without ads");
    }
    refusedLogged_ = true;
    return;
  }
  // A second call while the first is still pending must not post a second completion.
  if (initialising_) return;
  initialising_ = true;
  queue_.Post(
      [this] {
        initialising_ = false;
        // Set before the event, so a handler can start loading ads straight away.
        initialized_ = true;
        Trace::Emit("ad", {{"event", "sdkInitialized"}});
        OnSdkInitializedEvent.Invoke(SdkConfiguration{true});
      },
      spec_.latency);
}

// ---------------------------------------------------------------- full-screen ads

void SimulatedAdNetwork::FailLoad(AdFormat format, const std::string& unit, AdErrorCode code,
                                  double delay) {
  queue_.Post(
      [this, format, unit, code] {
        UnitSlot& slot = units_[{format, unit}];
        // The state leaves Loading before the event is raised. A handler that retries by calling
        // Load would otherwise be turned away as a request already under way.
        slot.state = UnitState::Failed;
        slot.error = code;
        TraceEvent("loadFailed", format, unit, &code);
        EventsOf(format).OnAdLoadFailedEvent.Invoke(unit, AdErrorInfo{code, AdErrorName(code)});
      },
      delay);
}

void SimulatedAdNetwork::Load(AdFormat format, const std::string& unit) {
  TraceCall("load", format, unit);
  if (!IsFullscreen(format)) return;
  if (!initialized_) return FailLoad(format, unit, AdErrorCode::NotInitialized, 0);
  if (unit.empty()) return FailLoad(format, unit, AdErrorCode::InvalidAdUnit, 0);
  UnitSlot& slot = units_[{format, unit}];
  if (slot.state == UnitState::Loading) return;  // one request at a time per unit
  // An ad that is already waiting is reported again without a new draw, and it stays Ready.
  if (slot.state == UnitState::Ready) {
    queue_.Post([this, format, unit] {
      TraceEvent("loaded", format, unit);
      EventsOf(format).OnAdLoadedEvent.Invoke(unit, InfoOf(format, unit));
    });
    return;
  }
  slot.state = UnitState::Loading;
  // The outcome is drawn now and only its report waits for the latency, so the draws follow the
  // order of the calls, not the order of delivery.
  if (!Fills()) return FailLoad(format, unit, spec_.error, spec_.latency);
  queue_.Post(
      [this, format, unit] {
        // Ready before the event, so a handler may call Show at once.
        units_[{format, unit}].state = UnitState::Ready;
        TraceEvent("loaded", format, unit);
        EventsOf(format).OnAdLoadedEvent.Invoke(unit, InfoOf(format, unit));
      },
      spec_.latency);
}

bool SimulatedAdNetwork::IsReady(AdFormat format, const std::string& unit) {
  // Looks up with find, so asking about an unknown unit does not create a slot for it.
  const auto it = units_.find({format, unit});
  const bool ready = it != units_.end() && it->second.state == UnitState::Ready;
  TraceCall("isReady", format, unit, ready ? 1 : 0);
  return ready;
}

void SimulatedAdNetwork::FailDisplay(AdFormat format, const std::string& unit, AdErrorCode code) {
  queue_.Post([this, format, unit, code] {
    TraceEvent("displayFailed", format, unit, &code);
    EventsOf(format).OnAdDisplayFailedEvent.Invoke(unit, AdErrorInfo{code, AdErrorName(code)},
                                                   InfoOf(format, unit));
  });
}

void SimulatedAdNetwork::Show(AdFormat format, const std::string& unit) {
  TraceCall("show", format, unit);
  if (!IsFullscreen(format)) return;
  // Tested before the slot is touched, so a unit refused because another ad is up keeps its loaded
  // ad.
  if (shown_) return FailDisplay(format, unit, AdErrorCode::FullscreenAdAlreadyShowing);
  UnitSlot& slot = units_[{format, unit}];
  if (slot.state != UnitState::Ready) return FailDisplay(format, unit, AdErrorCode::AdNotReady);
  slot.state = UnitState::Idle;  // a shown ad is used up
  // The ad is already used up here, so a failed display also needs a new Load. With showFail at 0
  // no number is drawn, which leaves the sequence for later fills unchanged.
  if (spec_.showFail > 0 && Draw() < spec_.showFail) {
    return FailDisplay(format, unit, AdErrorCode::DisplayFailed);
  }
  shown_ = ShownAd{format, unit, Now(), spec_.WatchSeconds(format), false};
  overlay_.ShowCard(format);
  overlay_.SetCountdown(shown_->watch);
  // The card is up already; the game hears of it in a later frame, first that it was displayed and
  // then that it paid.
  queue_.Post([this, format, unit] {
    TraceEvent("displayed", format, unit);
    EventsOf(format).OnAdDisplayedEvent.Invoke(unit, InfoOf(format, unit));
    TraceEvent("revenuePaid", format, unit);
    EventsOf(format).OnAdRevenuePaidEvent.Invoke(unit, InfoOf(format, unit));
  });
}

std::optional<double> SimulatedAdNetwork::CountdownLeft() const {
  if (!shown_) return std::nullopt;
  // With watch 5, started at 10 and now 12.5, 2.5 seconds are left; from 15 on the result is 0.
  return std::max(0.0, shown_->watch - (Now() - shown_->started));
}

void SimulatedAdNetwork::Tick() {
  if (shown_) {
    const double left = *CountdownLeft();
    // The small margin ends a countdown that rounding leaves a hair above zero. Once set,
    // `watched` stays set for this ad, and it is what lets the close button work.
    if (left <= 1e-6) shown_->watched = true;
    overlay_.SetCountdown(shown_->watched ? 0 : left);
  }
  // Rebuilt on each tick, so an open debugger follows loads and shows as they happen.
  if (overlay_.DebuggerShown()) overlay_.ShowDebugger(DebuggerLines());
}

void SimulatedAdNetwork::CloseShown(bool pressedClose) {
  if (!shown_) return;
  // The close control shows only once the countdown ended; skipping forfeits the reward.
  if (pressedClose && !shown_->watched) return;
  // Copied before the reset, because the posted events still need the format and unit. With shown_
  // empty by the time they run, a handler of the hidden event can show another ad.
  const ShownAd ad = *shown_;
  shown_.reset();
  overlay_.HideCard();
  // Closing a watched ad pays for formats other than Interstitial: a rewarded ad closed after its
  // countdown pays, the same ad skipped at 3 seconds does not.
  const bool pays = pressedClose && ad.watched && ad.format != AdFormat::Interstitial;
  queue_.Post([this, ad, pays] {
    FullscreenAdEvents& events = EventsOf(ad.format);
    // The reward comes before the hidden event, so a game that resumes on hidden already knows
    // whether it was earned.
    if (pays) {
      TraceEvent("reward", ad.format, ad.unit);
      events.OnAdReceivedRewardEvent.Invoke(ad.unit, AdReward{kRewardLabel, kRewardAmount},
                                            InfoOf(ad.format, ad.unit));
    }
    TraceEvent("hidden", ad.format, ad.unit);
    events.OnAdHiddenEvent.Invoke(ad.unit, InfoOf(ad.format, ad.unit));
  });
}

void SimulatedAdNetwork::PressClose() {
  CloseShown(true);
}

void SimulatedAdNetwork::PressSkip() {
  // Interstitials have no skip. After the countdown a skip is ignored too, so it cannot cost a
  // reward already earned; only the close button ends the ad then.
  if (shown_ && shown_->format != AdFormat::Interstitial && !shown_->watched) CloseShown(false);
}

void SimulatedAdNetwork::PressLearnMore() {
  if (!shown_) return;
  // Copied because the ad may be closed before the event is delivered. A click leaves the ad open
  // and its countdown running.
  const ShownAd ad = *shown_;
  queue_.Post([this, ad] {
    TraceEvent("clicked", ad.format, ad.unit);
    EventsOf(ad.format).OnAdClickedEvent.Invoke(ad.unit, InfoOf(ad.format, ad.unit));
  });
}

// ---------------------------------------------------------------- banner and medium rectangle

void SimulatedAdNetwork::LoadView(AdFormat format, const std::string& unit) {
  View& v = views_[{format, unit}];
  if (v.loading) return;
  v.loading = true;
  // The checks run before Fills, so a load that is bound to fail uses up no draw.
  const bool fills = initialized_ && !unit.empty() && Fills();
  const AdErrorCode code = !initialized_  ? AdErrorCode::NotInitialized
                           : unit.empty() ? AdErrorCode::InvalidAdUnit
                                          : spec_.error;
  queue_.Post(
      [this, format, unit, fills, code] {
        View& view = views_[{format, unit}];
        view.loading = false;
        if (!fills) {
          TraceEvent("loadFailed", format, unit, &code);
          ViewEventsOf(format).OnAdLoadFailedEvent.Invoke(unit,
                                                          AdErrorInfo{code, AdErrorName(code)});
          // The network refreshes a view by itself; the game does not retry.
          if (initialized_ && !unit.empty()) {
            // initialized_ was read again at delivery: a view created before initialisation ended
            // reports NotInitialized, yet is tried again if the SDK has come up in the meantime.
            queue_.Post([this, format, unit] { LoadView(format, unit); }, kViewRetrySeconds);
          }
          return;
        }
        view.loaded = true;
        TraceEvent("loaded", format, unit);
        ViewEventsOf(format).OnAdLoadedEvent.Invoke(unit, InfoOf(format, unit));
        // A view shown while it was still loading gets its strip here, with no second call from
        // the game.
        RefreshBanner();
        // Pays for a view that was shown before its load finished; ShowAdView covers one that was
        // loaded first.
        if (view.shown) PayViewRevenue(format, unit);
      },
      spec_.latency);
}

void SimulatedAdNetwork::PayViewRevenue(AdFormat format, const std::string& unit) {
  View& v = views_[{format, unit}];
  // Revenue is paid once until HideAdView clears the flag, so repeated ShowAdView calls do not pay
  // again.
  if (v.paid) return;
  v.paid = true;
  TraceEvent("revenuePaid", format, unit);
  ViewEventsOf(format).OnAdRevenuePaidEvent.Invoke(unit, InfoOf(format, unit));
}

void SimulatedAdNetwork::CreateAdView(AdFormat format, const std::string& unit, AdViewPosition at) {
  (void)at;  // the strip sits at the bottom, where the game puts it
  TraceCall("create", format, unit);
  if (IsFullscreen(format)) return;
  View& v = views_[{format, unit}];
  // Creating a view twice must not start a second chain of loads. Creating does not show it: that
  // waits for ShowAdView.
  if (v.created) return;
  v.created = true;
  LoadView(format, unit);
}

void SimulatedAdNetwork::SetAdViewBackgroundColor(AdFormat format, const std::string& unit,
                                                  Color c) {
  TraceCall("setBackground", format, unit);
  if (IsFullscreen(format)) return;
  // The entry is made on demand, so the colour may be set before the view is created and is used
  // once the strip appears.
  views_[{format, unit}].background = c;
  RefreshBanner();
}

void SimulatedAdNetwork::ShowAdView(AdFormat format, const std::string& unit) {
  TraceCall("showView", format, unit);
  if (IsFullscreen(format)) return;
  View& v = views_[{format, unit}];
  v.shown = true;
  RefreshBanner();
  if (v.loaded) {
    // Posted, so the revenue event is not raised inside the game's own call.
    queue_.Post([this, format, unit] { PayViewRevenue(format, unit); });
  }
}

void SimulatedAdNetwork::HideAdView(AdFormat format, const std::string& unit) {
  TraceCall("hideView", format, unit);
  if (IsFullscreen(format)) return;
  View& v = views_[{format, unit}];
  v.shown = false;
  // Lets the next showing pay again.
  v.paid = false;
  RefreshBanner();
}

// The strip shows while some banner is created, shown and loaded. A medium rectangle is kept
// as state only: the game shows none.
void SimulatedAdNetwork::RefreshBanner() {
  // There is one strip, so the first banner in map order that qualifies supplies its colour.
  for (const auto& [key, v] : views_) {
    if (key.first != AdFormat::Banner || !v.created || !v.shown || !v.loaded) continue;
    overlay_.SetBanner(true, v.background);
    return;
  }
  if (overlay_.BannerShown()) overlay_.SetBanner(false, Color::White());
}

void SimulatedAdNetwork::PressBanner() {
  for (const auto& [key, v] : views_) {
    // Walks the views in the same order as RefreshBanner, so the click goes to the banner on
    // display. `created` needs no test, since only CreateAdView starts the loads that set
    // `loaded`.
    if (key.first != AdFormat::Banner || !v.shown || !v.loaded) continue;
    const std::string unit = key.second;
    queue_.Post([this, unit] {
      TraceEvent("clicked", AdFormat::Banner, unit);
      Banner.OnAdClickedEvent.Invoke(unit, InfoOf(AdFormat::Banner, unit));
    });
    return;
  }
}

// ---------------------------------------------------------------- the mediation debugger

void SimulatedAdNetwork::ShowMediationDebugger() {
  TraceCall("debugger", std::nullopt, "");
  // A toggle: calling it while the debugger is open closes it.
  if (overlay_.DebuggerShown()) {
    overlay_.HideDebugger();
    return;
  }
  overlay_.ShowDebugger(DebuggerLines());
}

std::string SimulatedAdNetwork::StateText(AdFormat format, const std::string& unit) const {
  if (unit.empty()) return "not set";
  // Comes before the slot's state, because Show has already put the slot back to Idle while the ad
  // is on screen.
  if (shown_ && shown_->format == format && shown_->unit == unit) return "showing";
  if (IsFullscreen(format)) {
    const auto it = units_.find({format, unit});
    if (it == units_.end()) return "idle";
    switch (it->second.state) {
      case UnitState::Idle:
        return "idle";
      case UnitState::Loading:
        return "loading";
      case UnitState::Ready:
        return "ready";
      case UnitState::Failed:
        return std::string("failed: ") + AdErrorName(it->second.error);
    }
  }
  const auto it = views_.find({format, unit});
  // An entry alone does not mean the view was created: setting a colour or showing it makes one
  // too.
  if (it == views_.end() || !it->second.created) return "not created";
  const View& v = it->second;
  // "no fill yet" covers the wait between a failed load and the next try.
  std::string s = v.loaded ? "loaded" : v.loading ? "loading" : "no fill yet";
  return s + (v.shown ? ", shown" : ", hidden");
}

std::vector<std::string> SimulatedAdNetwork::DebuggerLines() const {
  std::vector<std::string> lines;
  lines.push_back(spec_.none ? "Network: out (every load fails)"
                             : "Network: simulated, fill " + Percent(spec_.fill) + ", latency " +
                                   SecondsText(spec_.latency));
  lines.push_back(initialized_    ? "SDK: initialised"
                  : initialising_ ? "SDK: initialising"
                  : key_.empty()  ? "SDK: not initialised (no key)"
                                  : "SDK: not initialised");
  lines.push_back("");
  for (const std::string& field : AdSettings::UnitFields()) {
    if (field.rfind("Android_", 0) != 0) continue;  // the desktop build reads the Android set
    // The result is dereferenced directly, so each Android_ field in UnitFields must have a
    // format.
    const AdFormat format = *AdSettings::FormatOfField(field);
    lines.push_back(field + ":  " + StateText(format, settings_.Unit(field)));
  }
  return lines;
}

}  // namespace denim
