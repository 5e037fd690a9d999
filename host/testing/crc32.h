// CRC-32 for tests, computed bit by bit: independent of zlib's tables.
#pragma once

#include <cstdint>
#include <string_view>

namespace testutil {

inline std::uint32_t crc32Bitwise(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace testutil
