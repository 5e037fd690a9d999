/*
 * Builds a ZIP archive in memory. For one entry, add appends a local header and the Deflate data
 * to out_ and a matching directory record to central_; finish joins the two, adds the end record
 * and hands the bytes over. A single zlib stream is set up by the first entry and reset for later
 * ones. The first failure sets broken_ and empties both buffers, and later calls of add and finish
 * return the error stored then.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <algorithm>

namespace {

// put32 writes the low byte first, so 0x04034b50 lands in the archive as 50 4b 03 04, which starts
// with "PK".
constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint16_t version = 20;  // 2.0: Deflate
constexpr std::uint16_t methodDeflate = 8;
// 0xFFFFFFFF and 0xFFFF mark ZIP64 records, so the largest plain values are one less.
constexpr std::uint64_t maxSize = 0xFFFFFFFEu;
// The count is a 16-bit field: entry 65534 is accepted and the next one fails.
constexpr std::uint32_t maxEntries = 0xFFFEu;
constexpr std::size_t maxNameLength = 0xFFFFu;
// zlib counts input and output in unsigned int: feed it in pieces of this size.
constexpr std::size_t zlibPiece = 1u << 30;

void put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Overwrites four bytes that are already there, so at + 3 must lie inside s.
void set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string zlibText(const z_stream& z, int code) {
    if (z.msg != nullptr) return std::string("zlib: ") + z.msg;
    return "zlib: error " + std::to_string(code);
}

}  // namespace

// deflateEnd frees what zlib allocated behind the stream but not the struct itself, hence the
// delete after it.
void ZipWriter::StreamEnd::operator()(z_stream_s* z) const {
    deflateEnd(z);
    delete z;
}

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;

// The header states these numbers without including zlib.h; the build stops here if they ever
// differ from zlib's.
static_assert(ZipWriter::defaultStrategy == Z_DEFAULT_STRATEGY && ZipWriter::huffmanOnly == Z_HUFFMAN_ONLY);
static_assert(ZipWriter::defaultLevel == Z_DEFAULT_COMPRESSION && ZipWriter::fastLevel == Z_BEST_SPEED);

SystemStatus ZipWriter::add(std::string_view name, std::string_view data, int level, int strategy) {
    if (broken_) return std::unexpected(error_);
    // A failure may come with half an entry already in out_, so both buffers are dropped rather
    // than rolled back.
    auto breakWith = [this](std::string text) {
        broken_ = true;
        error_ = SystemError{std::move(text)};
        out_.clear();
        central_.clear();
        return std::unexpected(error_);
    };
    if (name.empty() || name.size() > maxNameLength) return breakWith("zip: bad entry name");
    if (count_ >= maxEntries) return breakWith("zip: too many entries");
    if (data.size() > maxSize) return breakWith("zip: entry too large");
    // Checked before the cast below, which would otherwise cut a larger offset to 32 bits.
    if (out_.size() > maxSize) return breakWith("zip: archive too large");

    const auto offset = static_cast<std::uint32_t>(out_.size());
    put32(out_, localSignature);
    put16(out_, version);
    put16(out_, 0);  // flags
    put16(out_, methodDeflate);
    put16(out_, 0);  // time
    put16(out_, 0);  // date
    // An index and not a pointer, because out_ may move as it grows. It is 14 bytes past the start
    // of this entry's header.
    const std::size_t sizesAt = out_.size();
    put32(out_, 0);  // CRC-32, set below
    put32(out_, 0);  // compressed size, set below
    put32(out_, 0);  // size, set below
    put16(out_, static_cast<std::uint16_t>(name.size()));
    put16(out_, 0);  // extra field length
    out_.append(name);

    // The CRC covers the uncompressed data. crc32_z takes a size_t length, so no splitting into
    // pieces is needed here.
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));

    if (!stream_) {
        // Zeroed fields select zlib's own allocator. StreamEnd takes over only once deflateInit2
        // has succeeded; a refused stream is just deleted.
        auto z = std::make_unique<z_stream>();
        // The negative window size gives raw Deflate with a 32 KiB window and no zlib header or
        // trailer, as ZIP expects.
        const int rc = deflateInit2(z.get(), level, Z_DEFLATED, -15, 8, strategy);
        if (rc != Z_OK) return breakWith(zlibText(*z, rc));
        stream_.reset(z.release());
    } else {
        // A reset keeps the level and strategy of the entry before, so they are changed only when
        // they differ. Resetting first leaves deflateParams no pending data to flush.
        int rc = deflateReset(stream_.get());
        if (rc == Z_OK && (level != streamLevel_ || strategy != streamStrategy_))
            rc = deflateParams(stream_.get(), level, strategy);
        if (rc != Z_OK) return breakWith(zlibText(*stream_, rc));
    }
    streamLevel_ = level;
    streamStrategy_ = strategy;
    z_stream& z = *stream_;
    const std::size_t dataAt = out_.size();
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(data.size()));
    // Deflate straight into the archive, within zlib's bound for the whole
    // stream; the bytes it does not use are cut off again.
    std::size_t outDone = 0;
    int rc = Z_OK;
    out_.resize_and_overwrite(dataAt + bound, [&](char* buf, std::size_t) {
        std::size_t inDone = 0;
        for (;;) {
            // With 2.5 GiB of data the passes offer 1, 1 and 0.5 GiB. Input that deflate leaves
            // unread is offered again, since inDone grows only by what was taken.
            const std::size_t inPiece = std::min(zlibPiece, data.size() - inDone);
            const std::size_t outPiece = std::min(zlibPiece, bound - outDone);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + inDone));
            z.avail_in = static_cast<uInt>(inPiece);
            z.next_out = reinterpret_cast<Bytef*>(buf + dataAt + outDone);
            z.avail_out = static_cast<uInt>(outPiece);
            // Z_FINISH goes with the piece that reaches the end of data. Empty data gets it on the
            // first pass, as 0 == 0.
            rc = deflate(&z, inDone + inPiece == data.size() ? Z_FINISH : Z_NO_FLUSH);
            inDone += inPiece - z.avail_in;
            outDone += outPiece - z.avail_out;
            if (rc == Z_STREAM_END) break;
            // Z_BUF_ERROR only means that this call could not go on, so the loop continues while
            // room is left within the bound.
            if ((rc != Z_OK && rc != Z_BUF_ERROR) || outDone == bound) break;
        }
        return dataAt + outDone;
    });
    if (rc != Z_STREAM_END) return breakWith(rc == Z_OK || rc == Z_BUF_ERROR ? "zlib: output past its bound" : zlibText(z, rc));
    // Checked again after packing: data that does not compress can come out slightly larger than
    // it went in.
    if (outDone > maxSize || out_.size() > maxSize) return breakWith("zip: archive too large");

    const auto packed = static_cast<std::uint32_t>(outDone);
    const auto size = static_cast<std::uint32_t>(data.size());
    set32(out_, sizesAt, crc);
    set32(out_, sizesAt + 4, packed);
    set32(out_, sizesAt + 8, size);

    // Written only after the last check, so central_ describes complete entries only.
    put32(central_, centralSignature);
    put16(central_, version);  // made by: 2.0, MS-DOS attributes
    put16(central_, version);  // needed to extract
    put16(central_, 0);        // flags
    put16(central_, methodDeflate);
    put16(central_, 0);  // time
    put16(central_, 0);  // date
    put32(central_, crc);
    put32(central_, packed);
    put32(central_, size);
    put16(central_, static_cast<std::uint16_t>(name.size()));
    put16(central_, 0);  // extra field length
    put16(central_, 0);  // comment length
    put16(central_, 0);  // disk number
    put16(central_, 0);  // internal attributes
    put32(central_, 0);  // external attributes
    put32(central_, offset);
    central_.append(name);
    ++count_;
    return {};
}

// An archive without entries is just the 22-byte end record. The stream is kept and count_ returns
// to 0, so the writer can start another archive.
SystemResult<std::string> ZipWriter::finish() {
    if (broken_) return std::unexpected(error_);
    const std::uint64_t centralAt = out_.size();
    if (centralAt > maxSize || centralAt + central_.size() > maxSize) {
        broken_ = true;
        error_ = SystemError{"zip: archive too large"};
        out_.clear();
        central_.clear();
        return std::unexpected(error_);
    }
    out_.append(central_);
    put32(out_, endSignature);
    put16(out_, 0);  // this disk
    put16(out_, 0);  // disk of the central directory
    put16(out_, static_cast<std::uint16_t>(count_));
    put16(out_, static_cast<std::uint16_t>(count_));
    put32(out_, static_cast<std::uint32_t>(central_.size()));
    put32(out_, static_cast<std::uint32_t>(centralAt));
    put16(out_, 0);  // comment length
    std::string bytes = std::move(out_);
    // A moved-from string has unspecified contents, so it is emptied explicitly before any further
    // add.
    out_.clear();
    central_.clear();
    count_ = 0;
    return bytes;
}
