// Plays clips on its scene object: one voice for Play (restarts it), and one voice per
// PlayOneShot, layered over what already plays. Volume, pitch, loop, mute and the output
// are plain fields; a change reaches the sound at the end of the frame (LateUpdate) or at the
// next operation. The source falls silent when its object is deactivated or destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"

namespace denim {

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed: 2 plays twice as fast (and an octave up)
  bool loop = false;
  bool playOnAwake = false;  // plays `clip` each time the source becomes enabled
  bool mute = false;
  AudioOutput outputAudioMixerGroup = AudioOutput::Effects;
  std::string name;  // reported by the trace; empty means the object's name

  AudioSource() = default;
  ~AudioSource() override;

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Plays `clip` from its start (restarting it if it plays); one-shots go on.
  void Play();
  // Plays `oneShot` once on its own voice at volume * volumeScale, over what plays.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  void Pause();
  void UnPause();
  // Stops the clip and every one-shot.
  void Stop();
  // True while the clip or a one-shot sounds (a paused source is not playing).
  bool isPlaying() const;

  // The name the trace reports.
  std::string TraceName() const;

 private:
  struct OneShot {
    uint32_t voice = 0;
    float volumeScale = 1;
  };
  // The fields as the voices last heard them.
  struct Applied {
    float volume = -1;
    float pitch = -1;
    bool loop = false;
    bool mute = false;
    AudioOutput output = AudioOutput::Effects;
    bool outputMuted = false;
    friend bool operator==(const Applied&, const Applied&) = default;
  };

  Applied Fields() const;
  bool CanPlay(const char* what) const;
  // Forgets voices of a replaced backend; true when the source may make voices.
  void ForgetStaleVoices();
  void ApplyAll();
  void ReapOneShots();
  void ReleaseVoices();

  uint32_t generation_ = 0;  // of the backend the voices below belong to
  uint32_t mainVoice_ = 0;
  std::vector<OneShot> oneShots_;
  Applied applied_;
};

}  // namespace denim
