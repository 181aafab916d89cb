// Clips and measurements shared by the audio tests.
#pragma once

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"

namespace denim::testing {

inline AudioClipPtr Tone(const std::string& name, double freq, double seconds, float amp = 0.5f,
                         int rate = Audio::kLoopbackRate) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * freq * i / rate));
  }
  return AudioClip::FromFloat(name, 1, rate, std::move(s));
}

inline double Rms(const std::vector<float>& v) {
  if (v.empty()) return 0;
  double sum = 0;
  for (float x : v) sum += double(x) * x;
  return std::sqrt(sum / v.size());
}

// Mixes `seconds` of loopback output.
inline std::vector<float> Render(double seconds) {
  return Audio::RenderLoopback(static_cast<int>(seconds * Audio::kLoopbackRate));
}

// Lets a gain change finish its ramp, then measures the next 50 ms.
inline double SettledRms() {
  Render(0.02);
  return Rms(Render(0.05));
}

}  // namespace denim::testing
