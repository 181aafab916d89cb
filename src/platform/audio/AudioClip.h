// A clip of PCM samples made in code at start-up. Shared (std::shared_ptr) by every source that
// plays it; immutable once made, so a backend may keep its own copy of the samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace denim {

class AudioClip {
 public:
  // `samples` are interleaved frames, -1..1. A trailing partial frame is dropped.
  static std::shared_ptr<AudioClip> FromFloat(std::string name, int channels, int frequency,
                                              std::vector<float> samples);
  static std::shared_ptr<AudioClip> FromInt16(std::string name, int channels, int frequency,
                                              std::vector<int16_t> samples);

  std::string name;

  int channels() const { return channels_; }    // 1 or 2
  int frequency() const { return frequency_; }  // Hz
  int samples() const { return frames_; }       // frames (one value per channel each)
  float length() const;                         // seconds
  bool isFloat() const { return !floatData_.empty() || int16Data_.empty(); }
  const std::vector<float>& floatData() const { return floatData_; }
  const std::vector<int16_t>& int16Data() const { return int16Data_; }

  // The clip as a 16-bit PCM WAV file (for listening and checking a synthesised sound).
  std::vector<uint8_t> EncodeWav() const;

 private:
  AudioClip() = default;

  int channels_ = 1;
  int frequency_ = 44100;
  int frames_ = 0;
  std::vector<float> floatData_;
  std::vector<int16_t> int16Data_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace denim
