// The audio system: one output (a real device, a loopback device for tests, or silence) that
// every AudioSource plays through. Process-wide engine state; main thread only.
//
// Nothing fails for lack of sound hardware: with no device the game runs on a silent backend
// and says so in one log line. Before Init (and in mode None) sources play silently too, and
// still keep time on the game clock, so isPlaying() ends when the clip would have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace denim {

// Where a source's sound goes. The two music outputs let the game muffle the music (behind a
// panel, during an ad) without touching its volume.
enum class AudioOutput : uint8_t {
  Effects,
  MusicNormal,
  MusicLow,  // low-pass filtered (or, without EFX, only quieter)
};

enum class AudioMode : uint8_t {
  Default,   // the system's default output device; silent fallback when there is none
  Loopback,  // mixes only when asked (RenderLoopback): tests, offline renders
  None,      // silent
};

class Audio {
 public:
  // Replaces any earlier backend (sources playing on it stop). Returns false only when the
  // asked-for mode could not be had and the silent backend runs instead.
  static bool Init(AudioMode mode);
  static void Shutdown();

  // "openal", "openal-loopback" or "null".
  static std::string BackendName();
  static bool IsSilent();
  // Whether the low music output has a real low-pass filter (EFX).
  static bool HasLowPassFilter();

  // Silences one output (the effects switch): what plays there goes on unheard, keeping its
  // time, and is heard again once the output is on. Kept across Init.
  static void SetOutputMuted(AudioOutput output, bool muted);
  static bool IsOutputMuted(AudioOutput output);

  // Whether OpenAL offers the loopback device on this machine.
  static bool HasLoopback();

  // Loopback only: mixes `frames` frames and returns them as interleaved stereo floats
  // (2 * frames values, -1..1). Empty on any other backend.
  static std::vector<float> RenderLoopback(int frames);
  static constexpr int kLoopbackRate = 48000;  // Hz
};

// The ear of the scene: one volume over every sound the game makes.
class AudioListener {
 public:
  // 0 (silent) .. 1 (default). Kept across Init.
  static void SetVolume(float volume);
  static float Volume();
};

}  // namespace denim
