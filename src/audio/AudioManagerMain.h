// Plays the game's sound effects by name and switches the music. Survives scene loads, so the
// music plays on across levels and the effects switch stays in force for the whole process.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"

namespace denim {

class AudioSource;

// One named sound: its own source, so named sounds can sound together.
struct SoundClips {
  AudioClipPtr clip;
  std::string clipName;
  float Volume = 1;
  Ref<AudioSource> audioSource;  // made when the manager is created
};

// One named random sound: a clip drawn from `clips` on every play.
struct ClipsRandom {
  std::vector<AudioClipPtr> clips;
  std::string clipName;
  float Volume = 1;
  Ref<AudioSource> audioSource;
};

class AudioManagerMain : public Component {
 public:
  static Ref<AudioManagerMain> instance;

  bool musicMuted = false;
  std::vector<SoundClips> soundClips;
  std::vector<ClipsRandom> clipsRandom;
  Ref<AudioSource> effectsSource;
  Ref<AudioSource> musicSource;
  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;
  AudioOutput normalMixer = AudioOutput::MusicNormal;
  AudioOutput lowMixer = AudioOutput::MusicLow;
  bool sfxDisabled = false;

  void Awake() override;
  // The music starts with the first frame unless the stored music switch stopped it first.
  void Start() override;
  void OnDestroy() override;

  void Play(const std::string& name);
  void PlayRandomized(const std::string& name);
  void StopSound(const std::string& name);
  void PlayMainMusic();
  void StopMainMusic();
  void MusicButtonPressed();
  void SetLowMixer();
  void SetnormalMixer();
  void DisableAudioLisner();
  void EnableAudioLisner();
  // The effects switch: the flag, and the effects output of the mix, so the sounds that other
  // components play themselves (the spray, the catwalk beat, the shutter) are silent too.
  void DisableSFX();
  void EnableSFX();
  void PlaySingle(const AudioClipPtr& clip);
  bool EffectSourceIsPlaying() const;
  void RandomizeSFX(const std::vector<AudioClipPtr>& clips);

 private:
  SoundClips* FindSound(const std::string& name);
  bool musicSwitchedOff_ = false;
  bool mutesEffects_ = false;
  static void NotFound(const std::string& name);
};

}  // namespace denim
