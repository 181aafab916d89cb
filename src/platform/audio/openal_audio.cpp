// The OpenAL Soft backend: a real output device, or the loopback device that mixes only when
// asked (tests). Every OpenAL include of the game is in this file.
//
// A voice is one AL source, played flat (no 3D: the listener hears it at its own gain). The
// low music output is a direct low-pass filter (EFX) on the sources routed there. Clip
// samples are uploaded once per clip into an AL buffer and kept while the clip lives.
#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL has no extensions header: no loopback device and no EFX there.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#include <AL/efx.h>
// Tested with #if, so it is defined as 0 or 1 in both branches. It guards the code that needs
// types or constants from the extension headers.
#define DENIM_AL_EXTENSIONS 1
#else
#define DENIM_AL_EXTENSIONS 0
// It does take float samples (AL_EXT_float32), named here as OpenAL Soft's header names them.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/audio/AudioBackend.h"

namespace denim {

namespace {

// The low output: full gain below a few kHz, highs down to 5% (OpenAL Soft's reference
// frequency for GAINHF is 5 kHz). Without EFX, only this much quieter.
[[maybe_unused]] constexpr float kLowPassGain = 0.9f;
[[maybe_unused]] constexpr float kLowPassGainHF = 0.05f;
constexpr float kNoFilterLowGain = 0.5f;
constexpr size_t kMaxVoices = 200;  // OpenAL Soft gives 256 sources by default

// Four digits at least, the way AL error codes are usually listed: 40963 gives "0xA003".
std::string Hex(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(code));
  return buf;
}

// Logs (and clears) an AL error, naming what was being done.
bool AlOk(const char* what) {
  const ALenum err = alGetError();
  if (err == AL_NO_ERROR) return true;
  Log::Error(std::string("OpenAL error ") + Hex(err) + " while " + what);
  return false;
}

#if DENIM_AL_EXTENSIONS
// Extension functions are looked up at run time, so each pointer stays null until SetUpLowPass
// finds it.
struct Efx {
  LPALGENFILTERS genFilters = nullptr;
  LPALDELETEFILTERS deleteFilters = nullptr;
  LPALFILTERI filteri = nullptr;
  LPALFILTERF filterf = nullptr;
};
#endif

// Owns the device, the context, the low-pass filter, the sources and the buffers. Callers hold
// plain ids that are looked up in voices_, so an unknown id is ignored rather than passed to AL.
// Open must succeed before any other call, because AL calls act on the current context.
class OpenALAudioBackend final : public AudioBackend {
 public:
  // Also cleans up after an Open that failed halfway, when either pointer may still be null.
  ~OpenALAudioBackend() override {
    // A context that never became current has nothing of ours in it.
    if (!context_ || alcGetCurrentContext() != context_) {
      if (context_) alcDestroyContext(context_);
      if (device_) alcCloseDevice(device_);
      return;
    }
    // Sources go before buffers, because AL refuses to delete a buffer that is still attached to a
    // source.
    for (auto& [id, voice] : voices_) {
      alSourceStop(voice.source);
      alDeleteSources(1, &voice.source);
    }
    voices_.clear();
    for (auto& [clip, buf] : buffers_) alDeleteBuffers(1, &buf.buffer);
    DeleteLowPass();
    AlOk("closing the audio device");
    // A context must not be current when it is destroyed, and the device can close only once its
    // context is gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  // On failure it fills `error` and leaves what was already opened to the destructor. The
  // extension checks and the filter come after the context is made current, since AL functions
  // need one.
  bool Open(bool loopback, std::string& error) {
    loopback_ = loopback;
    if (loopback ? !OpenLoopback(error) : !OpenDefault(error)) return false;
    if (!alcMakeContextCurrent(context_)) {
      error = "cannot make the OpenAL context current";
      return false;
    }
    // Throws away any earlier error, so the first AlOk does not blame its own step for it.
    alGetError();
    floatBuffers_ = alIsExtensionPresent("AL_EXT_FLOAT32");
    spatialize_ = alIsExtensionPresent("AL_SOFT_source_spatialize");
    directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels");
    SetUpLowPass();
    return true;
  }

  std::string Name() const override { return loopback_ ? "openal-loopback" : "openal"; }
  bool IsSilent() const override { return false; }
  bool HasLowPassFilter() const override { return lowPass_ != 0; }

  VoiceId CreateVoice() override {
    // Refusing here, before AL runs out of sources, makes a crowded moment skip a sound without
    // logging an error.
    if (voices_.size() >= kMaxVoices) return 0;
    ALuint source = 0;
    alGenSources(1, &source);
    if (!AlOk("creating a sound source")) return 0;
    // A position of zero relative to the listener, with no rolloff, keeps distance out of the
    // loudness: only the gain counts.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
#if DENIM_AL_EXTENSIONS
    if (spatialize_) alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    if (directChannels_) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
#endif
    AlOk("setting up a sound source");
    // Ids are the backend's own count from 1, not AL source names, so 0 stays free to mean "no
    // voice".
    const VoiceId id = nextId_++;
    voices_[id] = Voice{source, nullptr};
    return id;
  }

  void DestroyVoice(VoiceId id) override {
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    // The source is deleted before the map entry, which holds the clip: the clip may die with the
    // entry, and its buffer must be detached by then.
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    AlOk("deleting a sound source");
    voices_.erase(it);
  }

  void Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings) override {
    Voice* v = Find(id);
    if (!v || !clip) return;
    // AL does not allow the buffer of a playing or paused source to be changed, so a restart has
    // to stop it first.
    alSourceStop(v->source);
    // The voice still holds its previous clip during this call, so the clean-up inside cannot free
    // the buffer that is attached now.
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    v->clip = clip;
    if (!AlOk(("attaching clip " + clip->name + " to a source").c_str())) return;
    // Settings go in before playing, so the sound does not begin with the gain, pitch or filter of
    // the voice's previous use.
    ApplyTo(*v, settings);
    alSourceRewind(v->source);
    alSourcePlay(v->source);
    AlOk(("playing clip " + clip->name).c_str());
  }

  void Apply(VoiceId id, const VoiceSettings& settings) override {
    if (Voice* v = Find(id)) ApplyTo(*v, settings);
  }

  void Pause(VoiceId id) override {
    Voice* v = Find(id);
    if (!v || SourceState(*v) != AL_PLAYING) return;
    alSourcePause(v->source);
    AlOk("pausing a source");
  }
  void Resume(VoiceId id) override {
    Voice* v = Find(id);
    // The check matters: alSourcePlay on a playing or stopped source starts it from the beginning,
    // so UnPause would otherwise replay finished clips.
    if (!v || SourceState(*v) != AL_PAUSED) return;
    alSourcePlay(v->source);
    AlOk("resuming a source");
  }
  void Stop(VoiceId id) override {
    Voice* v = Find(id);
    if (!v) return;
    alSourceStop(v->source);
    AlOk("stopping a source");
  }

  // An unknown id counts as Stopped, and so does a source that has not played yet (AL_INITIAL).
  VoiceState State(VoiceId id) override {
    Voice* v = Find(id);
    if (!v) return VoiceState::Stopped;
    switch (SourceState(*v)) {
      case AL_PLAYING:
        return VoiceState::Playing;
      case AL_PAUSED:
        return VoiceState::Paused;
      default:
        return VoiceState::Stopped;
    }
  }

  void SetListenerGain(float gain) override {
    alListenerf(AL_GAIN, gain);
    AlOk("setting the listener volume");
  }

  std::vector<float> Render(int frames) override {
    if (!loopback_ || frames <= 0) return {};
    // Two values per frame: 480 frames give 960 floats, which is 10 ms of sound at 48 kHz.
    std::vector<float> out(static_cast<size_t>(frames) * 2, 0.0f);
#if DENIM_AL_EXTENSIONS
    renderSamples_(device_, out.data(), frames);
    const ALCenum err = alcGetError(device_);
    if (err != ALC_NO_ERROR) Log::Error("OpenAL error " + Hex(err) + " while rendering the mix");
#endif
    return out;
  }

 private:
  struct Voice {
    ALuint source = 0;
    AudioClipPtr clip;  // keeps the attached buffer's clip alive
  };
  // The weak pointer lets the cache notice that a clip has died without keeping it alive itself.
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };

  bool OpenDefault(std::string& error) {
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
      error = "no audio output device";
      return false;
    }
    context_ = alcCreateContext(device_, nullptr);
    if (!context_) {
      error = "cannot create an OpenAL context (" + Hex(alcGetError(device_)) + ")";
      return false;
    }
    return true;
  }

  bool OpenLoopback(std::string& error) {
    // The null device asks the library itself, as no device is open yet.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      error = "OpenAL has no loopback device (ALC_SOFT_loopback)";
      return false;
    }
#if DENIM_AL_EXTENSIONS
    // These functions belong to an extension, so they are fetched by name. The render function is
    // kept for Render; the other two are needed only here.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    renderSamples_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !renderSamples_) {
      error = "OpenAL's loopback functions are missing";
      return false;
    }
    device_ = open(nullptr);
    if (!device_) {
      error = "cannot open the OpenAL loopback device";
      return false;
    }
    if (!supported(device_, Audio::kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      error = "the loopback device cannot render 48 kHz float stereo";
      return false;
    }
    // Pairs of attribute and value, closed by a zero. They fix the mix format that Render relies
    // on when it sizes its output.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            Audio::kLoopbackRate,
                            0};
    context_ = alcCreateContext(device_, attrs);
    if (!context_) {
      error = "cannot create an OpenAL loopback context (" + Hex(alcGetError(device_)) + ")";
      return false;
    }
    return true;
#else
    return false;
#endif
  }

  void DeleteLowPass() {
#if DENIM_AL_EXTENSIONS
    if (lowPass_) efx_.deleteFilters(1, &lowPass_);
#endif
    lowPass_ = 0;
  }

  // Each way out without a filter leaves lowPass_ at 0, which HasLowPassFilter reports and ApplyTo
  // answers with a lower gain. EFX is a device extension, so it is queried on the device, not with
  // alIsExtensionPresent.
  void SetUpLowPass() {
    if (!alcIsExtensionPresent(device_, "ALC_EXT_EFX")) {
      Log::Line("audio: no EFX low-pass filter; the low music output is only quieter");
      return;
    }
#if DENIM_AL_EXTENSIONS
    efx_.genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
    efx_.deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
    efx_.filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
    efx_.filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    if (!efx_.genFilters || !efx_.deleteFilters || !efx_.filteri || !efx_.filterf) {
      Log::Line("audio: EFX functions missing; the low music output is only quieter");
      return;
    }
    efx_.genFilters(1, &lowPass_);
    efx_.filteri(lowPass_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    efx_.filterf(lowPass_, AL_LOWPASS_GAIN, kLowPassGain);
    efx_.filterf(lowPass_, AL_LOWPASS_GAINHF, kLowPassGainHF);
    if (!AlOk("making the low-pass filter of the low music output")) {
      if (lowPass_) efx_.deleteFilters(1, &lowPass_);
      lowPass_ = 0;
    }
#endif
  }

  Voice* Find(VoiceId id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
  }

  static ALint SourceState(const Voice& v) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state;
  }

  // Sets every property each time, so nothing lingers from earlier settings. Without a filter,
  // gain 0.8 on the low output becomes 0.4; with one, the gain is passed on unchanged and the
  // filter does the muffling. Pitch is held within 0.01 to 8, so 10 plays at 8.
  void ApplyTo(Voice& v, const VoiceSettings& s) {
    const bool low = s.output == AudioOutput::MusicLow;
    float gain = s.gain;
    if (low && !lowPass_) gain *= kNoFilterLowGain;
    alSourcef(v.source, AL_GAIN, gain);
    alSourcef(v.source, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.0f));
    alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
#if DENIM_AL_EXTENSIONS
    if (lowPass_) {
      // The null filter is set explicitly, so a voice moved from the low output to another one
      // loses its muffling.
      alSourcei(v.source, AL_DIRECT_FILTER, low ? static_cast<ALint>(lowPass_) : AL_FILTER_NULL);
    }
#endif
    AlOk("applying a source's volume, pitch, loop and output");
  }

  // The AL buffer holding `clip`, uploaded on first use. Buffers of clips that died are freed
  // here: no source can still hold them, since a voice keeps its clip alive.
  ALuint BufferFor(const AudioClipPtr& clip) {
    // Must come before the lookup: the map is keyed by address, and a new clip may be allocated
    // where a dead one was. A leftover entry would then play the old clip's samples.
    std::erase_if(buffers_, [](auto& entry) {
      if (!entry.second.clip.expired()) return false;
      alDeleteBuffers(1, &entry.second.buffer);
      return true;
    });
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!AlOk(("making a buffer for clip " + clip->name).c_str())) return 0;
    // A failed upload is not cached, so the next Start of this clip tries again.
    if (!Upload(buffer, *clip)) {
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers_[clip.get()] = Buffer{clip, buffer};
    return buffer;
  }

  // AL wants the size in bytes, and the vectors count values, not frames: 1000 stereo frames of
  // 16-bit samples are 2000 values, or 4000 bytes.
  bool Upload(ALuint buffer, const AudioClip& clip) {
    const bool stereo = clip.channels() == 2;
    const std::string what = "uploading clip " + clip.name;
    if (!clip.isFloat()) {
      const auto& d = clip.int16Data();
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, d.data(),
                   static_cast<ALsizei>(d.size() * sizeof(int16_t)), clip.frequency());
      return AlOk(what.c_str());
    }
    const auto& f = clip.floatData();
    if (floatBuffers_) {
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, f.data(),
                   static_cast<ALsizei>(f.size() * sizeof(float)), clip.frequency());
      return AlOk(what.c_str());
    }
    // Without float support the samples are converted to 16 bits, cutting off the fraction: 0.5
    // becomes 16383 and -1 becomes -32767. The clip keeps its floats.
    std::vector<int16_t> pcm(f.size());
    std::transform(f.begin(), f.end(), pcm.begin(),
                   [](float x) { return static_cast<int16_t>(x * 32767.0f); });
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
    return AlOk(what.c_str());
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
#if DENIM_AL_EXTENSIONS
  LPALCRENDERSAMPLESSOFT renderSamples_ = nullptr;
#endif
  bool loopback_ = false;
  bool floatBuffers_ = false;
  bool spatialize_ = false;
  bool directChannels_ = false;
#if DENIM_AL_EXTENSIONS
  Efx efx_;
#endif
  // 0 means there is no filter.
  ALuint lowPass_ = 0;
  std::unordered_map<VoiceId, Voice> voices_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  VoiceId nextId_ = 1;
};

}  // namespace

bool OpenALHasLoopback() {
  return alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE;
}

// When Open fails, the half-opened backend is destroyed on return, which closes its device and
// context.
std::unique_ptr<AudioBackend> CreateOpenALAudioBackend(bool loopback, std::string& error) {
  auto backend = std::make_unique<OpenALAudioBackend>();
  if (!backend->Open(loopback, error)) return nullptr;
  return backend;
}

}  // namespace denim
