// A small ZIP archive writer into memory: every entry compressed with raw
// Deflate, in the order added, with no directory entries.
// Our own on zlib, not libzip: libzip can't write zero date/time fields, and the Windows build has only zlib.
//
// The archive is the classic format without ZIP64: each entry and the whole
// archive stay under 4 GiB, and there are at most 65535 entries. Every header
// has general-purpose flags 0, version 2.0, date and time 0, no extra field
// and no comment; sizes and CRC-32 stand in the local header itself (no data
// descriptor).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "result.h"

struct z_stream_s;

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Deflate levels as zlib counts them: 1 fastest to 9 smallest; -1 zlib's
    // default (6).
    static constexpr int defaultLevel = -1;
    static constexpr int fastLevel = 1;
    // Deflate strategies as zlib numbers them: the usual one, and Huffman
    // coding alone, as fast as copying and as small as any for data that is
    // compressed already (PNG, JPEG).
    static constexpr int defaultStrategy = 0;
    static constexpr int huffmanOnly = 2;

    // Makes room for an archive of about `bytes` bytes, to spare copies.
    void reserve(std::size_t bytes) { out_.reserve(bytes); }

    // Appends one entry holding `data` under `name` (a relative path with "/"
    // between folders). Fails when the archive would pass the limits above or
    // zlib fails; the archive is then unusable and `finish` fails too.
    SystemStatus add(std::string_view name, std::string_view data, int level = defaultLevel,
               int strategy = defaultStrategy);

    // Writes the central directory and the end record and hands over the
    // archive's bytes. The writer is empty afterwards.
    SystemResult<std::string> finish();

private:
    struct StreamEnd {
        void operator()(z_stream_s* z) const;
    };
    // One Deflate stream for all entries, reset between them: a fresh stream
    // per entry would allocate and clear zlib's tables every time.
    std::unique_ptr<z_stream_s, StreamEnd> stream_;
    int streamLevel_ = 0;
    int streamStrategy_ = 0;
    std::string out_;
    std::string central_;
    std::uint32_t count_ = 0;
    bool broken_ = false;
    SystemError error_;
};
