// zlib streams (RFC 1950 around RFC 1951) in plain code, for builds without the system's zlib:
// LZ77 over a 32 KiB window with lazy matching, each block in dynamic or fixed Huffman codes or
// stored, whichever is smallest, and the Adler-32 of the data at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace denim {

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

// The whole of `data` as one zlib stream.
std::string ZlibCompress(std::string_view data);

// The data of a zlib stream; false on a damaged stream, a wrong checksum or more than `limit`
// bytes of output.
bool ZlibInflate(std::string_view stream, std::string& out, size_t limit = SIZE_MAX);

}  // namespace denim
