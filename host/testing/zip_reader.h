// A strict reader of the ZIP archives we write, for tests.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "crc32.h"

namespace testutil {

// Every header is read from both the central directory and the local header;
// the reader fails unless the two agree, the entries lie one after the other
// from offset 0 to the central directory with nothing between them, and each
// entry inflates (raw Deflate) to exactly its stated size and CRC-32.

struct ZipEntryInfo {
    std::string name;
    std::uint16_t madeBy = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0;
    std::uint16_t extraLength = 0, commentLength = 0, localExtraLength = 0;
    std::uint32_t crc = 0, packedSize = 0, size = 0, offset = 0, externalAttributes = 0;
    std::uint16_t internalAttributes = 0, disk = 0;
    std::string data;  // inflated
};

inline std::uint16_t get16(std::string_view s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      static_cast<unsigned char>(s[at + 1]) << 8);
}
inline std::uint32_t get32(std::string_view s, std::size_t at) {
    return static_cast<std::uint32_t>(get16(s, at)) | static_cast<std::uint32_t>(get16(s, at + 2)) << 16;
}

inline std::expected<std::string, std::string> inflateRaw(std::string_view packed, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return std::unexpected("inflateInit2");
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    char spare;
    z.next_out = size > 0 ? reinterpret_cast<Bytef*>(out.data()) : reinterpret_cast<Bytef*>(&spare);
    z.avail_out = size > 0 ? static_cast<uInt>(size) : 1;
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = size > 0 ? size - z.avail_out : 1 - z.avail_out;
    const uInt leftIn = z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::unexpected("inflate did not reach the stream end: " + std::to_string(rc));
    if (leftIn != 0) return std::unexpected("compressed data longer than its stream");
    if (produced != size) return std::unexpected("inflated size differs");
    return out;
}

inline std::expected<std::vector<ZipEntryInfo>, std::string> readZip(std::string_view z) {
    if (z.size() < 22) return std::unexpected("shorter than an end record");
    const std::size_t end = z.size() - 22;
    if (get32(z, end) != 0x06054b50) return std::unexpected("no end record at the very end");
    if (get16(z, end + 4) != 0 || get16(z, end + 6) != 0) return std::unexpected("disk numbers");
    const std::uint16_t count = get16(z, end + 8);
    if (get16(z, end + 10) != count) return std::unexpected("entry counts differ");
    const std::uint32_t cdSize = get32(z, end + 12), cdAt = get32(z, end + 16);
    if (get16(z, end + 20) != 0) return std::unexpected("archive comment");
    if (static_cast<std::size_t>(cdAt) + cdSize != end) return std::unexpected("central directory not before the end record");
    std::vector<ZipEntryInfo> entries;
    std::size_t p = cdAt;
    std::size_t expectedOffset = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        if (p + 46 > end || get32(z, p) != 0x02014b50) return std::unexpected("bad central header " + std::to_string(i));
        ZipEntryInfo e;
        e.madeBy = get16(z, p + 4);
        e.needed = get16(z, p + 6);
        e.flags = get16(z, p + 8);
        e.method = get16(z, p + 10);
        e.time = get16(z, p + 12);
        e.date = get16(z, p + 14);
        e.crc = get32(z, p + 16);
        e.packedSize = get32(z, p + 20);
        e.size = get32(z, p + 24);
        const std::uint16_t nameLength = get16(z, p + 28);
        e.extraLength = get16(z, p + 30);
        e.commentLength = get16(z, p + 32);
        e.disk = get16(z, p + 34);
        e.internalAttributes = get16(z, p + 36);
        e.externalAttributes = get32(z, p + 38);
        e.offset = get32(z, p + 42);
        if (p + 46 + nameLength + e.extraLength + e.commentLength > end) return std::unexpected("central header overruns");
        e.name = std::string(z.substr(p + 46, nameLength));
        p += 46 + nameLength + e.extraLength + e.commentLength;

        const std::size_t l = e.offset;
        if (l != expectedOffset) return std::unexpected(e.name + ": local header not right after the previous entry");
        if (l + 30 > cdAt || get32(z, l) != 0x04034b50) return std::unexpected(e.name + ": bad local header");
        if (get16(z, l + 4) != e.needed || get16(z, l + 6) != e.flags || get16(z, l + 8) != e.method ||
            get16(z, l + 10) != e.time || get16(z, l + 12) != e.date || get32(z, l + 14) != e.crc ||
            get32(z, l + 18) != e.packedSize || get32(z, l + 22) != e.size || get16(z, l + 26) != nameLength)
            return std::unexpected(e.name + ": local header differs from the central one");
        e.localExtraLength = get16(z, l + 28);
        if (z.substr(l + 30, nameLength) != e.name) return std::unexpected(e.name + ": local name differs");
        const std::size_t dataAt = l + 30 + nameLength + e.localExtraLength;
        if (dataAt + e.packedSize > cdAt) return std::unexpected(e.name + ": data overruns");
        expectedOffset = dataAt + e.packedSize;
        if (e.method == 8) {
            auto data = inflateRaw(z.substr(dataAt, e.packedSize), e.size);
            if (!data) return std::unexpected(e.name + ": " + data.error());
            e.data = std::move(*data);
        } else if (e.method == 0) {
            e.data = std::string(z.substr(dataAt, e.packedSize));
        } else {
            return std::unexpected(e.name + ": unknown method");
        }
        if (crc32Bitwise(e.data) != e.crc) return std::unexpected(e.name + ": CRC-32 differs");
        entries.push_back(std::move(e));
    }
    if (p != end) return std::unexpected("bytes after the central directory");
    if (expectedOffset != cdAt) return std::unexpected("bytes between the last entry and the central directory");
    return entries;
}

}  // namespace testutil
