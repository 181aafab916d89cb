/*
 * Turns raw sample vectors into clips whose format is within known bounds, and writes a clip back
 * out as WAV bytes. Both factories normalise channels and frequency first, then cut the samples to
 * whole frames, so length and EncodeWav can rely on those values without checking them again. A
 * clip holds either float or 16-bit samples, and EncodeWav converts the float ones as it writes.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace denim {

namespace {
// Any count other than 2 is taken as mono, so 6 interleaved channels would be read as one long
// mono run.
int ValidChannels(int channels) {
  return channels == 2 ? 2 : 1;
}
int ValidFrequency(int frequency) {
  return std::clamp(frequency, 1000, 192000);
}

// Lowest byte first, as WAV requires on any host: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Byte by byte: GCC 12 at -O2 misreads a range insert into a reserved vector as an overflow.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Scaling by 32767 keeps both ends in range: -1 gives -32767, 1 gives 32767, and 0.5 rounds to
// 16384.
int16_t ToInt16(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}
}  // namespace

AudioClipPtr AudioClip::FromFloat(std::string name, int channels, int frequency,
                                  std::vector<float> samples) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name = std::move(name);
  clip->channels_ = ValidChannels(channels);
  clip->frequency_ = ValidFrequency(frequency);
  // Seven stereo values lose the last one and make 3 frames.
  samples.resize(samples.size() - samples.size() % clip->channels_);
  for (float& v : samples) v = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
  clip->frames_ = static_cast<int>(samples.size()) / clip->channels_;
  clip->floatData_ = std::move(samples);
  return clip;
}

AudioClipPtr AudioClip::FromInt16(std::string name, int channels, int frequency,
                                  std::vector<int16_t> samples) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name = std::move(name);
  clip->channels_ = ValidChannels(channels);
  clip->frequency_ = ValidFrequency(frequency);
  samples.resize(samples.size() - samples.size() % clip->channels_);
  clip->frames_ = static_cast<int>(samples.size()) / clip->channels_;
  clip->int16Data_ = std::move(samples);
  return clip;
}

float AudioClip::length() const {
  // The factories keep the frequency at 1000 or more, so this never divides by zero.
  return static_cast<float>(frames_) / frequency_;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
  const uint32_t values = static_cast<uint32_t>(frames_) * channels_;
  const uint32_t dataBytes = values * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte tag and size: 100 stereo frames make 400 data bytes, a
  // size of 436 and a file of 444.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, static_cast<uint16_t>(channels_));
  PutU32(out, static_cast<uint32_t>(frequency_));
  PutU32(out, static_cast<uint32_t>(frequency_) * channels_ * 2);
  PutU16(out, static_cast<uint16_t>(channels_ * 2));
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (uint32_t i = 0; i < values; ++i) {
    const int16_t v = isFloat() ? ToInt16(floatData_[i]) : int16Data_[i];
    PutU16(out, static_cast<uint16_t>(v));
  }
  return out;
}

}  // namespace denim
