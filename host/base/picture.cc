/*
 * Reads kind and dimensions from PNG and JPEG headers and converts pictures to and from base64
 * data addresses. pictureFromAddress runs the whole chain: the prefix names a kind, a length check
 * bounds the work, decodeBase64 gives the bytes, and pictureInfo must find that same kind in them.
 * The header readers compare sizes before they read at an offset, since byteAt and the functions
 * built on it check no bounds. pictureAddress goes the other way and does not look into the bytes.
 */
#include "picture.h"

#include <array>

namespace {

constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view pngPrefix = "data:image/png;base64,";
constexpr std::string_view jpegPrefix = "data:image/jpeg;base64,";

// Goes through unsigned char because plain char may be signed: 0xff would widen to 0xffffffff and
// spoil the shifts and comparisons.
std::uint32_t byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::uint32_t big32(std::string_view s, std::size_t i) {
    return byteAt(s, i) << 24 | byteAt(s, i + 1) << 16 | byteAt(s, i + 2) << 8 | byteAt(s, i + 3);
}

std::uint32_t big16(std::string_view s, std::size_t i) { return byteAt(s, i) << 8 | byteAt(s, i + 1); }

// The CRC-32 that PNG uses, one bit at a time from the lowest, with all bits inverted at the start
// and the end.
std::uint32_t crc32(std::string_view s) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

bool sideFits(std::uint32_t n) { return n >= 1 && n <= pictureMaxSide; }

// The first chunk must be IHDR: 13 bytes of width, height, bit depth, colour
// type, compression 0, filter 0 and interlace 0 or 1, under a CRC that matches.
std::optional<PictureInfo> pngInfo(std::string_view b) {
    // Signature 8, chunk length and type 8, data 13, CRC 4: with these 33 bytes present, the fixed
    // offsets below, up to 32, are in range.
    if (b.size() < 8 + 8 + 13 + 4 || !b.starts_with(pngSignature)) return std::nullopt;
    if (big32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return std::nullopt;
    // The CRC covers type and data, bytes 12 to 28, but not the length before them; it is stored
    // at 29.
    if (crc32(b.substr(12, 4 + 13)) != big32(b, 12 + 4 + 13)) return std::nullopt;
    const std::uint32_t width = big32(b, 16), height = big32(b, 20);
    const std::uint32_t depth = byteAt(b, 24), colour = byteAt(b, 25);
    const bool depthFits = [&] {
        switch (colour) {
            case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
            case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
            case 2: case 4: case 6: return depth == 8 || depth == 16;
            default: return false;
        }
    }();
    if (!depthFits || byteAt(b, 26) != 0 || byteAt(b, 27) != 0 || byteAt(b, 28) > 1) return std::nullopt;
    if (!sideFits(width) || !sideFits(height)) return std::nullopt;
    return PictureInfo{PictureKind::PNG, width, height};
}

// Segments from the start of image to the first start of frame (SOF0 to SOF15
// but for DHT, JPG and DAC, which share the range): each marker after 0xFF
// (fill bytes allowed), with its length; a scan or the end before a frame is
// no picture.
std::optional<PictureInfo> jpegInfo(std::string_view b) {
    if (b.size() < 4 || byteAt(b, 0) != 0xff || byteAt(b, 1) != 0xd8 || byteAt(b, 2) != 0xff) return std::nullopt;
    // Byte 2 is the 0xFF of the first marker after the start of image.
    std::size_t i = 2;
    while (i + 1 < b.size()) {
        if (byteAt(b, i) != 0xff) return std::nullopt;
        while (i < b.size() && byteAt(b, i) == 0xff) ++i;  // the marker's 0xFF and any fill bytes
        if (i >= b.size()) return std::nullopt;
        const std::uint32_t marker = byteAt(b, i++);
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (marker == 0x00 || marker == 0xd8 || marker == 0xd9 || marker == 0xda) return std::nullopt;
        if (i + 2 > b.size()) return std::nullopt;
        // The length counts its own two bytes, so less than 2 is impossible and i + length is
        // where the next marker begins. This also makes every pass move forward.
        const std::uint32_t length = big16(b, i);
        if (length < 2 || i + length > b.size()) return std::nullopt;
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // Length 2, precision 1, height 2, width 2 and component count 1 make 8 bytes, which
            // puts the height at i + 3 and the width at i + 5.
            if (length < 8) return std::nullopt;
            const std::uint32_t height = big16(b, i + 3), width = big16(b, i + 5);
            if (!sideFits(width) || !sideFits(height)) return std::nullopt;
            return PictureInfo{PictureKind::JPEG, width, height};
        }
        i += length;
    }
    return std::nullopt;
}

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time. Characters outside the alphabet, "=" among them, map to -1.
constexpr auto decodeTable = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return t;
}();

}  // namespace

std::optional<PictureInfo> pictureInfo(std::string_view bytes) {
    if (bytes.starts_with(pngSignature)) return pngInfo(bytes);
    return jpegInfo(bytes);
}

std::string_view pictureExtension(PictureKind kind) { return kind == PictureKind::PNG ? "png" : "jpg"; }

std::string encodeBase64(std::string_view bytes) {
    // Four symbols for each group of three bytes, a partial one included. The "=" fill is the
    // padding wherever the code below writes nothing: a single byte overwrites 2 of its 4 symbols.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    std::size_t i = 0, o = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = byteAt(bytes, i) << 16 | byteAt(bytes, i + 1) << 8 | byteAt(bytes, i + 2);
        out[o++] = alphabet[v >> 18];
        out[o++] = alphabet[v >> 12 & 63];
        out[o++] = alphabet[v >> 6 & 63];
        out[o++] = alphabet[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t v = byteAt(bytes, i) << 16 | (two ? byteAt(bytes, i + 1) << 8 : 0);
        out[o++] = alphabet[v >> 18];
        out[o++] = alphabet[v >> 12 & 63];
        if (two) out[o] = alphabet[v >> 6 & 63];
    }
    return out;
}

std::optional<std::string> decodeBase64(std::string_view s) {
    if (s.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // The size is a multiple of four and not zero, so the last character but one exists. TQ== has
    // pad 2 and decodes to 1 byte, TWE= has pad 1 and decodes to 2.
    if (!s.empty() && s.back() == '=') pad = s[s.size() - 2] == '=' ? 2 : 1;
    std::string out(s.size() / 4 * 3 - pad, '\0');
    std::size_t o = 0, i = 0;
    const std::size_t whole = s.size() - (pad > 0 ? 4 : 0);
    for (; i < whole; i += 4) {
        const int a = decodeTable[byteAt(s, i)], b = decodeTable[byteAt(s, i + 1)], c = decodeTable[byteAt(s, i + 2)],
                  d = decodeTable[byteAt(s, i + 3)];
        // -1 has all bits set, so one bad symbol makes the whole OR negative. A "=" before the
        // last group is refused here too.
        if ((a | b | c | d) < 0) return std::nullopt;
        const auto v = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
        out[o++] = static_cast<char>(v >> 16);
        out[o++] = static_cast<char>(v >> 8);
        out[o++] = static_cast<char>(v);
    }
    if (pad > 0) {  // the last group: two or three symbols and its padding
        const int a = decodeTable[byteAt(s, i)], b = decodeTable[byteAt(s, i + 1)];
        const int c = pad == 1 ? decodeTable[byteAt(s, i + 2)] : 0;
        if ((a | b | c) < 0) return std::nullopt;
        const auto v = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6);
        out[o++] = static_cast<char>(v >> 16);
        if (pad == 1) out[o] = static_cast<char>(v >> 8);
    }
    return out;
}

std::optional<Picture> pictureFromAddress(std::string_view address) {
    PictureKind kind;
    if (address.starts_with(pngPrefix)) {
        kind = PictureKind::PNG;
        address.remove_prefix(pngPrefix.size());
    } else if (address.starts_with(jpegPrefix)) {
        kind = PictureKind::JPEG;
        address.remove_prefix(jpegPrefix.size());
    } else {
        return std::nullopt;
    }
    // The limit of 4194304 bytes takes 1398102 groups of base64, and 1398102 * 3 is 4194306, hence
    // the 2. The exact size is compared after decoding.
    if (address.size() / 4 * 3 > pictureMaxBytes + 2) return std::nullopt;  // before decoding all of it
    auto bytes = decodeBase64(address);
    if (!bytes || bytes->size() > pictureMaxBytes) return std::nullopt;
    auto info = pictureInfo(*bytes);
    if (!info || info->kind != kind) return std::nullopt;
    return Picture{*info, std::move(*bytes)};
}

std::string pictureAddress(PictureKind kind, std::string_view bytes) {
    return std::string(kind == PictureKind::PNG ? pngPrefix : jpegPrefix) + encodeBase64(bytes);
}
