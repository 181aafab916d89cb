/*
 * Keeps a scene object's sound as voices of the current backend: one reusable main voice for the
 * clip and a short list of one-shot voices, oldest first. Voice ids mean something only within one
 * backend generation, so the playback calls drop ids from a replaced backend before they touch any
 * voice. The public fields are turned into voice settings when a sound starts, and LateUpdate
 * sends them again when they differ from the snapshot in applied_. Disabling stops the sound but
 * keeps the main voice for reuse, while destruction gives every voice back.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/audio/AudioBackend.h"

namespace denim {

namespace {

// A source keeps at most this many one-shots sounding; the oldest gives way.
constexpr size_t kMaxOneShots = 8;

// NaN and infinities become 0 (silence), so a bad volume never reaches the backend; 1.5 becomes 1.
float Unit(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Both factors are clamped before they are multiplied: volume 0.5 with scale 0.5 gives gain 0.25,
// but scale 2 counts as 1 and cannot boost. Muting sets the gain to 0 instead of stopping the
// voice, so the sound keeps its time. A zero, negative or non-finite pitch falls back to 1, and a
// one-shot never loops, whatever the field says.
VoiceSettings MakeSettings(const AudioSource& s, float volumeScale, bool oneShot) {
  VoiceSettings v;
  const bool silent = s.mute || Audio::IsOutputMuted(s.outputAudioMixerGroup);
  v.gain = silent ? 0.0f : Unit(s.volume) * Unit(volumeScale);
  v.pitch = std::isfinite(s.pitch) && s.pitch > 0 ? s.pitch : 1.0f;
  v.loop = oneShot ? false : s.loop;
  v.output = s.outputAudioMixerGroup;
  return v;
}

// A sound on a muted output plays unheard; the trace says so.
void EmitSound(const std::string& source, const AudioClip& clip, AudioOutput output) {
  Json fields = {{"name", source}, {"clip", clip.name}};
  if (Audio::IsOutputMuted(output)) fields["muted"] = true;
  Trace::Emit("sound", fields);
}

}  // namespace

AudioSource::~AudioSource() {
  ReleaseVoices();
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Reaping first means finished one-shots get no settings. The snapshot includes the output's mute
// switch, so a call to SetOutputMuted reaches sounding voices here too.
void AudioSource::LateUpdate() {
  ReapOneShots();
  if (Fields() != applied_) ApplyAll();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  ReleaseVoices();
}

void AudioSource::Play() {
  if (!clip || !CanPlay("Play")) return;
  ForgetStaleVoices();
  AudioBackend& backend = CurrentAudioBackend();
  // The voice outlives the clip's end and Stop, so a replay needs no new one. When none can be had
  // the sound is skipped, yet it is still traced.
  if (!mainVoice_) mainVoice_ = backend.CreateVoice();
  if (mainVoice_) backend.Start(mainVoice_, clip, MakeSettings(*this, 1, false));
  applied_ = Fields();
  EmitSound(TraceName(), *clip, outputAudioMixerGroup);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("PlayOneShot on " + TraceName() + " was given no clip");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  ForgetStaleVoices();
  // Finished one-shots go first, so that a sounding one is cut off only when eight are really in
  // use. A ninth then destroys the front entry, leaving seven plus the new one.
  ReapOneShots();
  AudioBackend& backend = CurrentAudioBackend();
  if (oneShots_.size() >= kMaxOneShots) {
    backend.DestroyVoice(oneShots_.front().voice);
    oneShots_.erase(oneShots_.begin());
  }
  const uint32_t voice = backend.CreateVoice();
  if (voice) {
    // applied_ is left as it was, so field changes still reach the older voices in LateUpdate.
    backend.Start(voice, oneShot, MakeSettings(*this, volumeScale, true));
    oneShots_.push_back({voice, volumeScale});
  }
  EmitSound(TraceName(), *oneShot, outputAudioMixerGroup);
}

void AudioSource::Pause() {
  ForgetStaleVoices();
  AudioBackend& backend = CurrentAudioBackend();
  if (mainVoice_) backend.Pause(mainVoice_);
  for (const OneShot& o : oneShots_) backend.Pause(o.voice);
}

void AudioSource::UnPause() {
  ForgetStaleVoices();
  AudioBackend& backend = CurrentAudioBackend();
  if (mainVoice_) backend.Resume(mainVoice_);
  for (const OneShot& o : oneShots_) backend.Resume(o.voice);
}

void AudioSource::Stop() {
  ForgetStaleVoices();
  AudioBackend& backend = CurrentAudioBackend();
  if (mainVoice_) backend.Stop(mainVoice_);
  for (const OneShot& o : oneShots_) backend.DestroyVoice(o.voice);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  // A const method cannot forget stale ids, so it compares generations instead: an old id might
  // name another source's voice in the new backend.
  if (generation_ != AudioBackendGeneration()) return false;
  AudioBackend& backend = CurrentAudioBackend();
  if (mainVoice_ && backend.State(mainVoice_) == VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& o) {
    return backend.State(o.voice) == VoiceState::Playing;
  });
}

std::string AudioSource::TraceName() const {
  if (!name.empty()) return name;
  return gameObject() ? gameObject()->name : std::string();
}

AudioSource::Applied AudioSource::Fields() const {
  return Applied{volume,
                 pitch,
                 loop,
                 mute,
                 outputAudioMixerGroup,
                 Audio::IsOutputMuted(outputAudioMixerGroup)};
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string(what) + " on the disabled audio source " + TraceName() + " is ignored");
  return false;
}

// Must run before a stored id is used or a new voice is made, since it also stamps the source with
// the generation its next voices belong to.
void AudioSource::ForgetStaleVoices() {
  const uint32_t current = AudioBackendGeneration();
  if (generation_ == current) return;
  // The voices died with their backend; nothing to release.
  mainVoice_ = 0;
  oneShots_.clear();
  generation_ = current;
}

void AudioSource::ApplyAll() {
  ForgetStaleVoices();
  AudioBackend& backend = CurrentAudioBackend();
  if (mainVoice_) backend.Apply(mainVoice_, MakeSettings(*this, 1, false));
  for (const OneShot& o : oneShots_)
    backend.Apply(o.voice, MakeSettings(*this, o.volumeScale, true));
  applied_ = Fields();
}

void AudioSource::ReapOneShots() {
  if (oneShots_.empty() || generation_ != AudioBackendGeneration()) return;
  AudioBackend& backend = CurrentAudioBackend();
  std::erase_if(oneShots_, [&](const OneShot& o) {
    // A paused one-shot is not Stopped, so it stays in the list and can be resumed.
    if (backend.State(o.voice) != VoiceState::Stopped) return false;
    backend.DestroyVoice(o.voice);
    return true;
  });
}

// Safe to repeat: OnDestroy and the destructor both call it, and the second call finds no ids
// left.
void AudioSource::ReleaseVoices() {
  if (generation_ == AudioBackendGeneration()) {
    AudioBackend& backend = CurrentAudioBackend();
    if (mainVoice_) backend.DestroyVoice(mainVoice_);
    for (const OneShot& o : oneShots_) backend.DestroyVoice(o.voice);
  }
  mainVoice_ = 0;
  oneShots_.clear();
}

}  // namespace denim
