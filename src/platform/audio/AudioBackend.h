// The seam between the audio system and what makes the sound. Private to src/platform/audio/:
// components use AudioSource and Audio, never this. Each backend lives in its own .cpp
// (openal_audio.cpp holds every OpenAL include; null_audio.cpp is silent).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"

namespace denim {

using VoiceId = uint32_t;  // 0 names no voice

struct VoiceSettings {
  float gain = 1;   // 0..1, volume and mute already applied
  float pitch = 1;  // > 0; 2 plays twice as fast
  bool loop = false;
  AudioOutput output = AudioOutput::Effects;

  friend bool operator==(const VoiceSettings&, const VoiceSettings&) = default;
};

enum class VoiceState : uint8_t { Stopped, Playing, Paused };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string Name() const = 0;
  virtual bool IsSilent() const = 0;
  virtual bool HasLowPassFilter() const = 0;

  // 0 when no more voices can be had (the sound is then skipped).
  virtual VoiceId CreateVoice() = 0;
  virtual void DestroyVoice(VoiceId voice) = 0;
  // Plays `clip` on `voice` from its start.
  virtual void Start(VoiceId voice, const AudioClipPtr& clip, const VoiceSettings& settings) = 0;
  virtual void Apply(VoiceId voice, const VoiceSettings& settings) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual VoiceState State(VoiceId voice) = 0;

  virtual void SetListenerGain(float gain) = 0;
  virtual std::vector<float> Render(int /*frames*/) { return {}; }
};

// The backend in use (the silent one before Init), and a number that changes whenever it is
// replaced: a voice made under another generation is gone.
AudioBackend& CurrentAudioBackend();
uint32_t AudioBackendGeneration();

// Factories, one per backend file. The OpenAL one returns null and fills `error` on failure.
std::unique_ptr<AudioBackend> CreateNullAudioBackend();
std::unique_ptr<AudioBackend> CreateOpenALAudioBackend(bool loopback, std::string& error);
bool OpenALHasLoopback();

}  // namespace denim
