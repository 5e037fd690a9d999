// Tiny valid PNG and JPEG pictures and their data addresses, for tests and
// benchmarks.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "crc32.h"

namespace testutil {

inline std::string pngChunk(std::string_view type, std::string_view data) {
    std::string c;
    const auto put32 = [&c](std::uint32_t v) {
        for (int k = 3; k >= 0; --k) c.push_back(static_cast<char>(v >> (8 * k)));
    };
    put32(static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type) + std::string(data);
    c += body;
    put32(crc32Bitwise(body));
    return c;
}

// An RGB PNG of w by h pixels; colour(x, y) gives 0xRRGGBB.
inline std::string makePNG(int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back('\0');  // filter: none
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            raw.push_back(static_cast<char>(c >> 16));
            raw.push_back(static_cast<char>(c >> 8));
            raw.push_back(static_cast<char>(c));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string ihdr;
    const auto put32 = [&ihdr](std::uint32_t v) {
        for (int k = 3; k >= 0; --k) ihdr.push_back(static_cast<char>(v >> (8 * k)));
    };
    put32(static_cast<std::uint32_t>(w));
    put32(static_cast<std::uint32_t>(h));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", packed) +
           pngChunk("IEND", "");
}

// A baseline grey JPEG of 16 by 8 pixels: a dark block (level 64) beside a
// middle grey one (level 128). DC coefficients only, with Huffman tables just
// big enough for them.
inline std::string makeJPEG() {
    std::string j("\xFF\xD8", 2);
    // Quantisation table 0: all ones.
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    // Frame: 8 bits, height 8, width 16, one component (id 1, 1x1, table 0).
    j += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x10\x01\x01\x11\x00", 13);
    // DC table 0: two codes of two bits: 00 -> category 0, 01 -> category 10.
    j += std::string("\xFF\xC4\x00\x15\x00", 5) + std::string("\x00\x02", 2) + std::string(14, '\0') +
         std::string("\x00\x0A", 2);
    // AC table 0: one code of one bit: 0 -> end of block.
    j += std::string("\xFF\xC4\x00\x14\x10", 5) + std::string("\x01", 1) + std::string(15, '\0') +
         std::string("\x00", 1);
    // Scan: one component with tables 0/0, spectral 0..63.
    j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    // Block 1: DC -512 (level 64): code 01, 10 bits 0111111111, end of block 0.
    // Block 2: DC difference +512 (level 128): code 01, 10 bits 1000000000, end of block 0.
    const std::string bits = std::string("01") + "0111111111" + "0" + "01" + "1000000000" + "0";
    std::string padded = bits;
    while (padded.size() % 8 != 0) padded += '1';
    for (std::size_t k = 0; k < padded.size(); k += 8) {
        const auto byte = static_cast<unsigned char>(std::stoi(padded.substr(k, 8), nullptr, 2));
        j.push_back(static_cast<char>(byte));
        if (byte == 0xFF) j.push_back('\0');
    }
    j += std::string("\xFF\xD9", 2);
    return j;
}

inline std::string base64(std::string_view bytes) {
    static constexpr char abc[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += {abc[v >> 18], abc[v >> 12 & 63], abc[v >> 6 & 63], abc[v & 63]};
    }
    if (bytes.size() - i == 1) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {abc[v >> 18], abc[v >> 12 & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {abc[v >> 18], abc[v >> 12 & 63], abc[v >> 6 & 63], '='};
    }
    return out;
}

inline std::string pngAddress(std::string_view bytes) { return "data:image/png;base64," + base64(bytes); }
inline std::string jpegAddress(std::string_view bytes) { return "data:image/jpeg;base64," + base64(bytes); }

}  // namespace testutil
