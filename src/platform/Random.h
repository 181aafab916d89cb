// The program's one random source. Seedable: a given seed gives the same draws in the same
// order on every machine (our own mapping from a 64-bit generator, no library distributions).
#pragma once

#include <cstdint>

namespace denim {

class Random {
 public:
  static void InitState(uint64_t seed);
  // An int in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive], both ends included.
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  static float value();
  static uint64_t NextBits();
  // The mapping of value(): 2^24 + 1 evenly spaced values from 0 to 1.
  static float UnitFromBits(uint64_t bits);
};

}  // namespace denim
