// Soft synthesis: every note has an attack of a few milliseconds and an exponential decay, so
// nothing clicks; every clip is normalised to a peak well under -3 dBFS. Noise comes from a
// fixed-seed generator, so the sounds are the same in every run whatever the game's seed.
// Loops are rendered into a ring (a note ringing past the end continues at the start) and
// their filters are run twice round the ring, so the seam cannot be heard.
#include "content/Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <numbers>
#include <system_error>
#include <vector>

#include "platform/AssetCache.h"
#include "platform/Threads.h"

namespace denim {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRate = Sounds::kRate;

int Frames(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

// xorshift32: white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass; `cutoff` in Hz.
class OnePole {
 public:
  explicit OnePole(double cutoff)
      : a_(static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / kRate))) {}
  float Low(float x) { return y_ += a_ * (x - y_); }
  float High(float x) { return x - Low(x); }

 private:
  float a_;
  float y_ = 0;
};

// A buffer that notes are mixed into. In a ring, writes past the end wrap to the start.
class Mix {
 public:
  Mix(double seconds, bool ring) : data_(static_cast<size_t>(Frames(seconds)), 0.0f), ring_(ring) {}

  void Add(int frame, float v) {
    frame = Place(frame);
    if (frame >= lo_ && frame < hi_) data_[static_cast<size_t>(frame)] += v;
  }
  // Whether a write to `frame` lands: a note skips the samples that would not.
  bool Wants(int frame) const {
    frame = Place(frame);
    return frame >= lo_ && frame < hi_;
  }
  // Only frames lo..hi-1 are mixed; the rest stay silent. A stretch of a loop is made so, on
  // its own thread, and every frame still sums the same notes in the same order.
  void Keep(int lo, int hi) {
    lo_ = std::max(0, lo);
    hi_ = std::min(size(), hi);
  }
  int size() const { return static_cast<int>(data_.size()); }
  std::vector<float>& data() { return data_; }

 private:
  int Place(int frame) const {
    const int n = size();
    return ring_ ? ((frame % n) + n) % n : frame;
  }
  std::vector<float> data_;
  bool ring_;
  int lo_ = 0;
  int hi_ = size();
};

// Attack then exponential decay; `tau` seconds to fall to 1/e.
float Envelope(double t, double attack, double tau) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * t / attack));
  return static_cast<float>(std::exp(-(t - attack) / tau));
}

// 1, falling to 0 over the last 8 ms of a note `n` frames long: a note never stops dead.
float Tail(int i, int n) {
  const int fade = std::min(Frames(0.008), n);
  return std::min(1.0f, static_cast<float>(n - i) / fade);
}

// A bell-like note: a sine with soft upper partials.
void Bell(Mix& m, double start, double freq, double amp, double seconds, double tau,
          double bright = 0.25) {
  const int first = Frames(start);
  const int n = Frames(seconds);
  for (int i = 0; i < n; ++i) {
    if (!m.Wants(first + i)) continue;
    const double t = i / kRate;
    const double p = kTwoPi * freq * t;
    const double tone = std::sin(p) + bright * std::sin(2 * p) * std::exp(-t / (tau * 0.5)) +
                        0.5 * bright * std::sin(3 * p) * std::exp(-t / (tau * 0.3));
    m.Add(first + i, static_cast<float>(amp * tone * Envelope(t, 0.004, tau)) * Tail(i, n));
  }
}

// A short burst of filtered noise: `low`..`high` Hz band, decaying with `tau`.
void NoiseBurst(Mix& m, double start, double seconds, double low, double high, double amp,
                double tau, uint32_t seed) {
  Noise noise(seed);
  OnePole hp(low), lp(high);
  const int first = Frames(start);
  const int n = Frames(seconds);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const float band = lp.Low(hp.High(noise.Next()));
    m.Add(first + i, static_cast<float>(amp * band * Envelope(t, 0.0015, tau)) * Tail(i, n));
  }
}

// A soft kick: a sine gliding from 110 to 45 Hz.
void Kick(Mix& m, double start, double amp) {
  const int first = Frames(start);
  double phase = 0;
  const int n = Frames(0.35);
  for (int i = 0; i < n; ++i) {
    const double t = i / kRate;
    const double freq = 45 + 65 * std::exp(-t / 0.04);
    phase += kTwoPi * freq / kRate;
    m.Add(first + i,
          static_cast<float>(amp * std::sin(phase) * Envelope(t, 0.003, 0.11)) * Tail(i, n));
  }
}

// A soft pad note: detuned sines with a slow swell in and out over `seconds`.
void Pad(Mix& m, double start, double freq, double amp, double seconds) {
  const int first = Frames(start);
  const int n = Frames(seconds);
  for (int i = 0; i < n; ++i) {
    if (!m.Wants(first + i)) continue;
    const double t = i / kRate;
    const double swell = std::sin(std::numbers::pi * i / n);
    const double tone = std::sin(kTwoPi * freq * t) + 0.6 * std::sin(kTwoPi * freq * 1.004 * t) +
                        0.2 * std::sin(kTwoPi * freq * 2.002 * t);
    m.Add(first + i, static_cast<float>(amp * tone * swell * swell));
  }
}

// Scales to `peak` (linear) and fades the very ends so a one-shot starts and ends on zero.
std::vector<float> Finish(Mix& m, float peak, bool fadeEnds) {
  std::vector<float>& d = m.data();
  if (fadeEnds) {
    const int fade = std::min(Frames(0.004), m.size() / 4);
    for (int i = 0; i < fade; ++i) {
      const float g = static_cast<float>(i) / fade;
      d[static_cast<size_t>(i)] *= g;
      d[d.size() - 1 - static_cast<size_t>(i)] *= g;
    }
  }
  float max = 0;
  for (float v : d) max = std::max(max, std::abs(v));
  if (max > 0) {
    for (float& v : d) v *= peak / max;
  }
  return std::move(d);
}

double Note(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<float> MakePop() {
  Mix m(0.16, false);
  double phase = 0;
  for (int i = 0; i < m.size(); ++i) {
    const double t = i / kRate;
    const double freq = 380 + 520 * (1 - std::exp(-t / 0.025));  // a bubble rising in pitch
    phase += kTwoPi * freq / kRate;
    m.Add(i, static_cast<float>(std::sin(phase) * Envelope(t, 0.003, 0.035)));
  }
  return Finish(m, 0.5f, true);
}

std::vector<float> MakeCoin() {
  Mix m(0.7, false);
  Bell(m, 0.0, Note(83), 0.7, 0.12, 0.05);   // B5, cut short by the next
  Bell(m, 0.085, Note(88), 0.8, 0.6, 0.16);  // E6
  return Finish(m, 0.5f, true);
}

std::vector<float> MakeWin() {
  Mix m(1.5, false);
  const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) {
    const bool last = k == 3;
    Bell(m, 0.11 * k, Note(notes[k]), last ? 0.8 : 0.6, last ? 1.15 : 0.6, last ? 0.35 : 0.16);
  }
  Bell(m, 0.33, Note(88), 0.25, 1.1, 0.3, 0.1);  // a soft E6 on top of the last note
  return Finish(m, 0.5f, true);
}

std::vector<float> MakePhoto() {
  Mix m(0.35, false);
  NoiseBurst(m, 0.0, 0.08, 1500, 6000, 1.0, 0.008, 11);  // the shutter opens
  NoiseBurst(m, 0.09, 0.1, 900, 4500, 0.8, 0.012, 23);   // and closes
  NoiseBurst(m, 0.12, 0.22, 300, 1500, 0.15, 0.06, 37);  // a soft wind-on whirr
  return Finish(m, 0.45f, true);
}

std::vector<float> MakeShutter() {
  Mix m(0.16, false);
  NoiseBurst(m, 0.0, 0.05, 2000, 7000, 1.0, 0.005, 41);
  NoiseBurst(m, 0.045, 0.08, 1200, 5000, 0.7, 0.007, 53);
  return Finish(m, 0.4f, true);
}

std::vector<float> MakeButton() {
  Mix m(0.07, false);
  Bell(m, 0.0, 1800, 1.0, 0.07, 0.012, 0.1);
  NoiseBurst(m, 0.0, 0.03, 2500, 8000, 0.3, 0.003, 61);
  return Finish(m, 0.4f, true);
}

// A soft "uh-uh": two low, round notes falling a fourth, for a drop the game did not take.
std::vector<float> MakeNope() {
  Mix m(0.32, false);
  double phase = 0;
  for (int i = 0; i < m.size(); ++i) {
    const double t = i / kRate;
    const bool second = t >= 0.14;
    const double freq = second ? 247 : 330;  // B3 after E4
    phase += kTwoPi * freq / kRate;
    const double local = second ? t - 0.14 : t;
    const double tone = std::sin(phase) + 0.25 * std::sin(2 * phase);
    m.Add(i, static_cast<float>(tone * Envelope(local, 0.01, 0.05) * (second ? 0.8 : 1.0)));
  }
  return Finish(m, 0.35f, true);
}

std::vector<float> MakeSpray() {
  Mix m(2.0, true);
  const int n = m.size();
  Noise noise(71);
  std::vector<float> white(static_cast<size_t>(n));
  for (float& v : white) v = noise.Next();
  OnePole hp(1200), lp(5000);
  // Twice round the ring: the second lap starts with the filter state the loop ends with.
  for (int lap = 0; lap < 2; ++lap) {
    for (int i = 0; i < n; ++i) {
      const float v = lp.Low(hp.High(white[static_cast<size_t>(i)]));
      const double t = static_cast<double>(i) / n;
      const double flutter = 0.85 + 0.15 * std::sin(kTwoPi * 4 * t);  // whole cycles a loop
      if (lap == 1) m.Add(i, static_cast<float>(v * flutter));
    }
  }
  return Finish(m, 0.3f, false);
}

std::vector<float> MakeCatwalk() {
  constexpr double kBeat = 60.0 / 118.0;  // 118 beats a minute
  Mix m(8 * kBeat, true);                 // two bars of four
  for (int b = 0; b < 8; ++b) {
    const double t = b * kBeat;
    Kick(m, t, 1.0);
    NoiseBurst(m, t + kBeat / 2, 0.06, 6000, 12000, 0.35, 0.012, 100 + b);   // off-beat hat
    if (b % 2 == 1) NoiseBurst(m, t, 0.2, 800, 3500, 0.45, 0.045, 200 + b);  // clap on 2, 4
    const int bass[] = {40, 40, 43, 45};                                     // E2 E2 G2 A2
    Bell(m, t + kBeat / 2, Note(bass[(b / 2) % 4]), 0.35, kBeat, 0.12, 0.4);
  }
  return Finish(m, 0.5f, false);
}

constexpr double kMusicBar = 2.0;

// The music's notes, mixed into what `m` keeps.
void PlayMusic(Mix& m) {
  // C, A minor, F, G: a pad chord a bar with a plucked arpeggio over it.
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  for (int c = 0; c < 4; ++c) {
    const double start = c * kMusicBar;
    for (int note : chords[c]) Pad(m, start - 0.3, Note(note - 12), 0.12, kMusicBar + 0.6);
    for (int k = 0; k < 8; ++k) {
      const int note = chords[c][k % 3] + (k >= 4 ? 12 : 0);
      Bell(m, start + k * kMusicBar / 8, Note(note), 0.18, 0.9, 0.25, 0.15);
    }
  }
}

// The longest clip, and the one the first sound of a fresh start waits for: its stretches are
// made side by side. The samples are the same as made in one go.
std::vector<float> MakeMusic() {
  constexpr int kStretches = 4;
  auto stretch = [](int k) {
    Mix m(4 * kMusicBar, true);
    m.Keep(m.size() * k / kStretches, m.size() * (k + 1) / kStretches);
    PlayMusic(m);
    return m;
  };
  std::vector<std::future<Mix>> others;
  for (int k = 1; k < kStretches; ++k) {
    try {
      others.push_back(RunAsync([stretch, k] { return stretch(k); }));
    } catch (const std::system_error&) {
      break;  // no thread to be had: the rest is made here
    }
  }
  Mix whole = stretch(0);
  std::vector<float>& out = whole.data();
  const int n = whole.size();
  for (int k = 1; k < kStretches; ++k) {
    Mix part = k <= static_cast<int>(others.size()) ? others[k - 1].get() : stretch(k);
    const auto lo = static_cast<size_t>(n * k / kStretches);
    const auto hi = static_cast<size_t>(n * (k + 1) / kStretches);
    std::copy(part.data().begin() + lo, part.data().begin() + hi, out.begin() + lo);
  }
  return Finish(whole, 0.4f, false);
}

std::map<std::string, AudioClipPtr> MakeAll() {
  const std::pair<const char*, std::function<std::vector<float>()>> makers[] = {
      {"pop", MakePop},         {"coin", MakeCoin},     {"win", MakeWin},   {"photo", MakePhoto},
      {"shutter", MakeShutter}, {"button", MakeButton}, {"nope", MakeNope}, {"spray", MakeSpray},
      {"catwalk", MakeCatwalk}, {"music", MakeMusic},
  };
  // Each clip is a pure function of nothing: they are made side by side, the same in any order.
  std::vector<std::future<std::vector<float>>> made;
  for (const auto& maker : makers) {
    const std::string entry = std::string("sound_") + maker.first;
    made.push_back(RunAsync([entry, make = maker.second] {
      return AssetCache::GetSamples(entry, std::to_string(Sounds::kRate), make);
    }));
  }
  std::map<std::string, AudioClipPtr> all;
  for (size_t i = 0; i < made.size(); ++i) {
    const char* name = makers[i].first;
    all[name] = AudioClip::FromFloat(name, 1, Sounds::kRate, made[i].get());
  }
  return all;
}

const std::map<std::string, AudioClipPtr>& All() {
  static const std::map<std::string, AudioClipPtr> all = MakeAll();
  return all;
}

}  // namespace

AudioClipPtr Sounds::Get(const std::string& name) {
  const auto& all = All();
  auto it = all.find(name);
  return it == all.end() ? nullptr : it->second;
}

const std::vector<std::string>& Sounds::Names() {
  static const std::vector<std::string> names = {"pop",    "coin", "win",   "photo",   "shutter",
                                                 "button", "nope", "spray", "catwalk", "music"};
  return names;
}

}  // namespace denim
