// The silent backend: no device, but voices keep time on the game clock so a one-shot stops
// being "playing" when it would have ended, and a run stays reproducible frame for frame.
#include <cmath>
#include <unordered_map>

#include "platform/World.h"
#include "platform/audio/AudioBackend.h"

namespace denim {

namespace {

// Without a World the clock stands at 0, so voices make no progress.
double GameClock() {
  World* w = World::CurrentOrNull();
  return w ? w->time : 0.0;
}

// Nothing ticks these voices. Each keeps its position and the clock reading it was last brought up
// to, and Advance catches it up when its state, settings or pause are touched.
class NullAudioBackend final : public AudioBackend {
 public:
  std::string Name() const override { return "null"; }
  bool IsSilent() const override { return true; }
  bool HasLowPassFilter() const override { return false; }

  VoiceId CreateVoice() override {
    // Counting from 1 leaves 0 free to mean no voice.
    const VoiceId id = nextId_++;
    voices_[id] = Voice{};
    return id;
  }
  void DestroyVoice(VoiceId voice) override { voices_.erase(voice); }

  void Start(VoiceId voice, const AudioClipPtr& clip, const VoiceSettings& settings) override {
    Voice* v = Find(voice);
    if (!v) return;
    v->clip = clip;
    v->settings = settings;
    v->position = 0;
    v->lastClock = GameClock();
    v->state = clip ? VoiceState::Playing : VoiceState::Stopped;
  }
  void Apply(VoiceId voice, const VoiceSettings& settings) override {
    if (Voice* v = Find(voice)) {
      // Time already passed must count at the old pitch: after 1 second at pitch 1, a change to
      // pitch 2 leaves the position at 1, not 2.
      Advance(*v);
      v->settings = settings;
    }
  }
  void Pause(VoiceId voice) override {
    Voice* v = Find(voice);
    if (!v) return;
    // Catching up first may find that the clip has already ended; it then stays Stopped instead of
    // becoming Paused and resumable.
    Advance(*v);
    if (v->state == VoiceState::Playing) v->state = VoiceState::Paused;
  }
  void Resume(VoiceId voice) override {
    Voice* v = Find(voice);
    if (!v || v->state != VoiceState::Paused) return;
    // Restamping the clock keeps the time spent paused out of the position.
    v->lastClock = GameClock();
    v->state = VoiceState::Playing;
  }
  void Stop(VoiceId voice) override {
    if (Voice* v = Find(voice)) v->state = VoiceState::Stopped;
  }
  VoiceState State(VoiceId voice) override {
    Voice* v = Find(voice);
    if (!v) return VoiceState::Stopped;
    Advance(*v);
    return v->state;
  }
  void SetListenerGain(float) override {}

 private:
  struct Voice {
    AudioClipPtr clip;
    VoiceSettings settings;
    VoiceState state = VoiceState::Stopped;
    double position = 0;  // seconds into the clip
    double lastClock = 0;
  };

  Voice* Find(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
  }

  // With a 2 second clip at position 1.5, half a second at pitch 2 reaches 2.5: a looping voice
  // wraps to 0.5, any other stops.
  static void Advance(Voice& v) {
    const double now = GameClock();
    // A new World restarts the clock: treat that as no time passing.
    const double elapsed = now > v.lastClock ? now - v.lastClock : 0.0;
    // Updated even for voices that are not playing, so idle time is discarded rather than added
    // later.
    v.lastClock = now;
    if (v.state != VoiceState::Playing || !v.clip) return;
    v.position += elapsed * v.settings.pitch;
    const double length = v.clip->length();
    if (v.position < length) return;
    // An empty clip has length 0 and stops even when looping, as fmod by zero would give NaN.
    if (v.settings.loop && length > 0) {
      v.position = std::fmod(v.position, length);
    } else {
      v.state = VoiceState::Stopped;
    }
  }

  std::unordered_map<VoiceId, Voice> voices_;
  VoiceId nextId_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNullAudioBackend() {
  return std::make_unique<NullAudioBackend>();
}

}  // namespace denim
