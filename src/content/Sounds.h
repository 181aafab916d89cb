// The game's sounds, synthesised in code the first time one is asked for (no sound files).
// Effects: "pop", "coin", "win", "photo", "shutter", "button", "nope" (a drop not taken). Loops (seamless when played
// with loop on): "spray", "catwalk", "music".
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace denim {

class Sounds {
 public:
  // The clip of that name, made once per process; nullptr for an unknown name.
  static AudioClipPtr Get(const std::string& name);
  static const std::vector<std::string>& Names();
  static constexpr int kRate = 44100;  // Hz, every clip mono
};

}  // namespace denim
