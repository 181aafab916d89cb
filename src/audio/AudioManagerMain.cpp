/*
 * Gives every entry of the two sound tables an audio source of its own in Awake, then serves play
 * and stop requests by looking the name up in those tables. Music and unnamed effects go through
 * two separate sources that are set from outside. Awake has to run before a named sound is played,
 * since the entries have no source until then. Two private flags carry state between calls: one
 * keeps Start from undoing an early music stop, the other tells OnDestroy whether there is a mute
 * to lift.
 */
#include "audio/AudioManagerMain.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Singleton.h"
#include "platform/Trace.h"
#include "platform/audio/AudioSource.h"

namespace denim {

Ref<AudioManagerMain> AudioManagerMain::instance;

void AudioManagerMain::Awake() {
  // A reloaded scene's copy finds the surviving manager and goes at the end of the build.
  if (!RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate, true)) return;
  // Entries are taken by reference so that the new source is stored in the table itself, where the
  // play methods look for it.
  for (SoundClips& s : soundClips) {
    auto* source = gameObject()->AddComponent<AudioSource>();
    source->clip = s.clip;
    source->volume = s.Volume;
    source->name = s.clipName;
    s.audioSource = Ref<AudioSource>(source);
  }
  for (ClipsRandom& r : clipsRandom) {
    auto* source = gameObject()->AddComponent<AudioSource>();
    source->volume = r.Volume;
    source->name = r.clipName;
    r.audioSource = Ref<AudioSource>(source);
  }
}

void AudioManagerMain::Start() {
  // A StopMainMusic call before the first frame wins here, and music already started by
  // PlayMainMusic is not started again.
  if (musicSwitchedOff_ || !musicSource || musicSource->isPlaying()) return;
  musicSource->Play();
}

// The switch is the process's while this manager lives; a world that ends leaves the mix as
// it found it.
void AudioManagerMain::OnDestroy() {
  // Only a manager that muted the output lifts the mute, so a duplicate destroyed after a reload
  // leaves the survivor's mute in force.
  if (mutesEffects_) Audio::SetOutputMuted(AudioOutput::Effects, false);
  mutesEffects_ = false;
}

void AudioManagerMain::DisableSFX() {
  sfxDisabled = true;
  mutesEffects_ = true;
  Audio::SetOutputMuted(AudioOutput::Effects, true);
}

void AudioManagerMain::EnableSFX() {
  sfxDisabled = false;
  mutesEffects_ = false;
  Audio::SetOutputMuted(AudioOutput::Effects, false);
}

void AudioManagerMain::NotFound(const std::string& name) {
  Log::Line("Sound " + name + " not Found");
}

SoundClips* AudioManagerMain::FindSound(const std::string& name) {
  for (SoundClips& s : soundClips) {
    // The first match wins, so a later entry with the same name is never reached.
    if (s.clipName == name) return &s;
  }
  return nullptr;
}

void AudioManagerMain::Play(const std::string& name) {
  if (sfxDisabled) return;
  SoundClips* s = FindSound(name);
  if (!s) return NotFound(name);
  s->audioSource->Play();
}

void AudioManagerMain::PlayRandomized(const std::string& name) {
  if (sfxDisabled) return;
  for (ClipsRandom& r : clipsRandom) {
    if (r.clipName != name) continue;
    if (r.clips.empty()) throw ContentError("clipsRandom \"" + name + "\" has no clips");
    // With three clips the index is 0, 1 or 2. An empty list has no index to draw, hence the throw
    // above.
    r.audioSource->clip =
        r.clips[static_cast<size_t>(Random::Range(0, static_cast<int>(r.clips.size())))];
    r.audioSource->Play();
    return;
  }
  NotFound(name);
}

void AudioManagerMain::StopSound(const std::string& name) {
  SoundClips* s = FindSound(name);
  if (!s) return NotFound(name);
  s->audioSource->Stop();
}

void AudioManagerMain::PlayMainMusic() {
  musicSwitchedOff_ = false;
  musicSource->Play();
  Trace::Emit("music", {{"on", true}});
}

void AudioManagerMain::StopMainMusic() {
  musicSwitchedOff_ = true;
  musicSource->Stop();
  Trace::Emit("music", {{"on", false}});
}

void AudioManagerMain::MusicButtonPressed() {
  // The click comes before the switch and is skipped when effects are disabled.
  Play("button");
  if (musicMuted) {
    musicMuted = false;
    PlayMainMusic();
  } else {
    musicMuted = true;
    StopMainMusic();
  }
}

void AudioManagerMain::SetLowMixer() {
  musicSource->outputAudioMixerGroup = lowMixer;
}
void AudioManagerMain::SetnormalMixer() {
  musicSource->outputAudioMixerGroup = normalMixer;
}
void AudioManagerMain::DisableAudioLisner() {
  AudioListener::SetVolume(0);
}
void AudioManagerMain::EnableAudioLisner() {
  AudioListener::SetVolume(1);
}

void AudioManagerMain::PlaySingle(const AudioClipPtr& clip) {
  if (sfxDisabled) return;
  effectsSource->PlayOneShot(clip);
}

bool AudioManagerMain::EffectSourceIsPlaying() const {
  return effectsSource->isPlaying();
}

void AudioManagerMain::RandomizeSFX(const std::vector<AudioClipPtr>& clips) {
  if (clips.empty()) throw ContentError("RandomizeSFX with no clips");
  const auto i = static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())));
  effectsSource->pitch = Random::Range(lowPitchRange, highPitchRange);
  effectsSource->clip = clips[i];
  effectsSource->Play();
}

}  // namespace denim
