/*
 * Folds bytes one at a time through a 256-entry table that the first call builds and later calls
 * share.
 */
#include "platform/Crc32.h"

#include <array>

namespace denim {

uint32_t Crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  // Empty input gives 0, as this inversion cancels the starting value.
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace denim
