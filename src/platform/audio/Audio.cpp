/*
 * Keeps the process-wide audio backend, plus the listener volume and per-output mute flags, which
 * outlive any one backend. Whatever needs a backend gets it through one accessor, which installs a
 * null one if none is present. Each install or shutdown raises a generation number, so a holder of
 * backend resources can tell that the backend has changed.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/audio/AudioBackend.h"

namespace denim {

namespace {

struct AudioState {
  std::unique_ptr<AudioBackend> backend;
  uint32_t generation = 1;
  float listenerVolume = 1;
  bool mutedOutputs[3] = {false, false, false};  // by AudioOutput
  bool exitHookSet = false;
};

// Never destroyed: sources torn down late in process exit must still find a (silent) state.
AudioState& State() {
  static AudioState* s = new AudioState();
  return *s;
}

void Install(std::unique_ptr<AudioBackend> backend) {
  AudioState& s = State();
  s.backend.reset();  // the old device closes before a new one opens
  s.backend = std::move(backend);
  ++s.generation;
  s.backend->SetListenerGain(s.listenerVolume);
}

void CloseAtExit() {
  Audio::Shutdown();
}

}  // namespace

AudioBackend& CurrentAudioBackend() {
  AudioState& s = State();
  if (!s.backend) Install(CreateNullAudioBackend());
  return *s.backend;
}

// Fetches the backend first because that may install one and raise the count: the first call in a
// fresh process returns 2, not 1.
uint32_t AudioBackendGeneration() {
  CurrentAudioBackend();
  return State().generation;
}

bool Audio::Init(AudioMode mode) {
  AudioState& s = State();
  if (!s.exitHookSet) {
    std::atexit(CloseAtExit);
    s.exitHookSet = true;
  }
  if (mode == AudioMode::None) {
    Install(CreateNullAudioBackend());
    return true;
  }
  // Install's own reset would come too late here, since the new device is opened before Install
  // runs.
  s.backend.reset();
  std::string error;
  auto backend = CreateOpenALAudioBackend(mode == AudioMode::Loopback, error);
  if (!backend) {
    Log::Line("audio: " + error + "; the game runs without sound");
    Install(CreateNullAudioBackend());
    return false;
  }
  Install(std::move(backend));
  return true;
}

// Only stores the flag and tells the backend nothing; the effect depends on callers of
// IsOutputMuted.
void Audio::SetOutputMuted(AudioOutput output, bool muted) {
  State().mutedOutputs[static_cast<size_t>(output)] = muted;
}

bool Audio::IsOutputMuted(AudioOutput output) {
  return State().mutedOutputs[static_cast<size_t>(output)];
}

void Audio::Shutdown() {
  AudioState& s = State();
  // A repeated call leaves the generation alone. Later use of audio installs a null backend.
  if (!s.backend) return;
  s.backend.reset();
  ++s.generation;
}

std::string Audio::BackendName() {
  return CurrentAudioBackend().Name();
}
bool Audio::IsSilent() {
  return CurrentAudioBackend().IsSilent();
}
bool Audio::HasLowPassFilter() {
  return CurrentAudioBackend().HasLowPassFilter();
}

bool Audio::HasLoopback() {
  return OpenALHasLoopback();
}

std::vector<float> Audio::RenderLoopback(int frames) {
  if (frames <= 0) return {};
  return CurrentAudioBackend().Render(frames);
}

void AudioListener::SetVolume(float volume) {
  AudioState& s = State();
  // clamp would let NaN through, so any non-finite volume becomes 1; 1.7 also gives 1, and -0.2
  // gives 0.
  s.listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  CurrentAudioBackend().SetListenerGain(s.listenerVolume);
}

float AudioListener::Volume() {
  return State().listenerVolume;
}

}  // namespace denim
