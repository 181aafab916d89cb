// The CRC-32 of zlib and PNG (polynomial 0xEDB88320): the store's end line and the lookbook's
// check of a photo's chunks use it.
#pragma once

#include <cstdint>
#include <string_view>

namespace denim {

uint32_t Crc32(std::string_view bytes);

}  // namespace denim
