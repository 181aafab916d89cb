#include "platform/Random.h"

namespace denim {

namespace {
// splitmix64: small, fast, and fully specified, so draws are portable.
struct Source {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

Source& TheSource() {
  static Source s;
  return s;
}
}  // namespace

void Random::InitState(uint64_t seed) {
  TheSource().state = seed;
}

uint64_t Random::NextBits() {
  return TheSource().Next();
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do {
    r = NextBits();
  } while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::UnitFromBits(uint64_t bits) {
  const uint64_t r = bits % ((1u << 24) + 1);
  return static_cast<float>(r) / static_cast<float>(1u << 24);
}

// 24 bits over [0, 2^24] inclusive, so both 0 and 1 can come out.
float Random::value() {
  return UnitFromBits(NextBits());
}

float Random::Range(float minInclusive, float maxInclusive) {
  const float v = value();
  if (v >= 1.0f) return maxInclusive;
  return minInclusive + (maxInclusive - minInclusive) * v;
}

}  // namespace denim
