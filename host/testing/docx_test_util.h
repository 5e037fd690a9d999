// Test helpers for the ZIP writer and the Word file writer: a strict reader
// of the ZIP archives we write, a small namespace-checking XML parser, and
// makers of tiny valid PNG and JPEG pictures.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testutil {

// ---------------------------------------------------------------------------
// CRC-32 computed bit by bit, independent of zlib's tables.
inline std::uint32_t crc32Bitwise(std::string_view data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ---------------------------------------------------------------------------
// ZIP reading. Every header is read from both the central directory and the
// local header; the reader fails unless the two agree, the entries lie one
// after the other from offset 0 to the central directory with nothing
// between them, and each entry inflates (raw Deflate) to exactly its stated
// size and CRC-32.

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

// ---------------------------------------------------------------------------
// A small XML parser: elements, attributes, character data and references,
// with the checks that matter for the parts we write (well-formedness, only
// characters XML allows, every namespace prefix declared). No DTD, comments,
// CDATA or processing instructions other than the declaration.

struct XmlNode {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;  // in document order, values decoded
    std::vector<XmlNode> children;
    std::string text;  // the character data directly inside, decoded and joined

    const std::string* attr(std::string_view n) const {
        for (const auto& [k, v] : attrs)
            if (k == n) return &v;
        return nullptr;
    }
    std::string attrOr(std::string_view n, std::string fallback = "<none>") const {
        const std::string* v = attr(n);
        return v != nullptr ? *v : fallback;
    }
    const XmlNode* child(std::string_view n) const {
        for (const auto& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
    std::vector<const XmlNode*> kids(std::string_view n) const {
        std::vector<const XmlNode*> out;
        for (const auto& c : children)
            if (c.name == n) out.push_back(&c);
        return out;
    }
    std::vector<std::string> childNames() const {
        std::vector<std::string> out;
        for (const auto& c : children) out.push_back(c.name);
        return out;
    }
    std::vector<std::string> attrNames() const {
        std::vector<std::string> out;
        for (const auto& a : attrs) out.push_back(a.first);
        return out;
    }
    // Every descendant (not this node) named n, in document order.
    std::vector<const XmlNode*> all(std::string_view n) const {
        std::vector<const XmlNode*> out;
        std::function<void(const XmlNode&)> walk = [&](const XmlNode& x) {
            for (const auto& c : x.children) {
                if (c.name == n) out.push_back(&c);
                walk(c);
            }
        };
        walk(*this);
        return out;
    }
    // The decoded text of every w:t below, joined.
    std::string allText(std::string_view textElement = "w:t") const {
        std::string s;
        for (const XmlNode* t : all(textElement)) s += t->text;
        return s;
    }
};

inline bool xmlCharAllowed(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

inline void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | c >> 6));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | c >> 12));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | c >> 18));
        out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes the UTF-8 character at s[i]; 0 length when invalid.
inline std::pair<std::uint32_t, std::size_t> decodeUtf8(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) -> std::uint32_t { return static_cast<unsigned char>(s[k]); };
    const std::uint32_t c = b(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return {0, 0};
    std::uint32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
        v = v << 6 | (b(i + k) & 0x3F);
    }
    static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {0, 0};
    return {v, n};
}

inline bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto [c, n] = decodeUtf8(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

class XmlParser {
public:
    explicit XmlParser(std::string_view s) : s_(s) {}

    std::expected<XmlNode, std::string> parse() {
        if (s_.starts_with("<?xml")) {
            const auto e = s_.find("?>");
            if (e == std::string_view::npos) return std::unexpected("unterminated declaration");
            i_ = e + 2;
        }
        skipSpace();
        XmlNode root;
        std::vector<std::map<std::string, std::string>> scopes{{{"xml", "http://www.w3.org/XML/1998/namespace"}}};
        if (!element(root, scopes)) return std::unexpected(error_ + " at byte " + std::to_string(i_));
        skipSpace();
        if (i_ != s_.size()) return std::unexpected("content after the root element");
        return root;
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
    std::string error_;

    bool failWith(std::string e) {
        error_ = std::move(e);
        return false;
    }
    void skipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    static bool nameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
               c == '-' || c == '.';
    }
    std::string name() {
        const std::size_t a = i_;
        while (i_ < s_.size() && nameChar(s_[i_])) ++i_;
        return std::string(s_.substr(a, i_ - a));
    }
    // Decodes character data or an attribute value up to (not including) one of `stops`.
    bool chars(std::string& out, std::string_view stops) {
        while (i_ < s_.size() && stops.find(s_[i_]) == std::string_view::npos) {
            if (s_[i_] == '&') {
                const auto semi = s_.find(';', i_);
                if (semi == std::string_view::npos) return failWith("unterminated reference");
                const std::string_view ref = s_.substr(i_ + 1, semi - i_ - 1);
                if (ref == "amp") out += '&';
                else if (ref == "lt") out += '<';
                else if (ref == "gt") out += '>';
                else if (ref == "quot") out += '"';
                else if (ref == "apos") out += '\'';
                else if (ref.starts_with("#")) {
                    const bool hex = ref.size() > 1 && ref[1] == 'x';
                    const std::string digits(ref.substr(hex ? 2 : 1));
                    if (digits.empty() || digits.size() > 8) return failWith("bad character reference");
                    for (char c : digits)
                        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
                            return failWith("bad character reference");
                    const auto v = static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
                    if (!xmlCharAllowed(v)) return failWith("reference to a character XML does not allow");
                    appendUtf8(out, v);
                } else {
                    return failWith("unknown entity &" + std::string(ref) + ";");
                }
                i_ = semi + 1;
                continue;
            }
            if (s_[i_] == '<') return failWith("'<' in character data");
            auto [c, n] = decodeUtf8(s_, i_);
            if (n == 0) return failWith("invalid UTF-8");
            if (!xmlCharAllowed(c)) return failWith("character XML does not allow");
            out.append(s_.substr(i_, n));
            i_ += n;
        }
        return true;
    }
    static bool declared(const std::vector<std::map<std::string, std::string>>& scopes, const std::string& prefix) {
        for (const auto& m : scopes)
            if (m.count(prefix)) return true;
        return false;
    }
    bool element(XmlNode& node, std::vector<std::map<std::string, std::string>>& scopes) {
        if (i_ >= s_.size() || s_[i_] != '<') return failWith("expected '<'");
        ++i_;
        node.name = name();
        if (node.name.empty()) return failWith("empty element name");
        std::map<std::string, std::string> scope;
        for (;;) {
            const std::size_t before = i_;
            skipSpace();
            if (i_ >= s_.size()) return failWith("unterminated start tag");
            if (s_[i_] == '/' || s_[i_] == '>') break;
            if (i_ == before) return failWith("no blank before an attribute");
            std::string key = name();
            if (key.empty() || i_ + 1 >= s_.size() || s_[i_] != '=' || s_[i_ + 1] != '"')
                return failWith("bad attribute in <" + node.name + ">");
            i_ += 2;
            std::string value;
            if (!chars(value, "\"")) return false;
            if (i_ >= s_.size()) return failWith("unterminated attribute value");
            ++i_;
            if (node.attr(key) != nullptr) return failWith("repeated attribute " + key);
            if (key == "xmlns") scope[""] = value;
            if (key.starts_with("xmlns:")) scope[key.substr(6)] = value;
            node.attrs.emplace_back(std::move(key), std::move(value));
        }
        scopes.push_back(scope);
        auto prefixOf = [](const std::string& n) {
            const auto c = n.find(':');
            return c == std::string::npos ? std::string() : n.substr(0, c);
        };
        const std::string elementPrefix = prefixOf(node.name);
        if (!elementPrefix.empty() && !declared(scopes, elementPrefix))
            return failWith("undeclared prefix " + elementPrefix + " of <" + node.name + ">");
        for (const auto& [k, v] : node.attrs) {
            const std::string p = prefixOf(k);
            if (!p.empty() && p != "xmlns" && !declared(scopes, p))
                return failWith("undeclared prefix " + p + " of attribute " + k);
        }
        if (s_[i_] == '/') {
            if (i_ + 1 >= s_.size() || s_[i_ + 1] != '>') return failWith("bad empty-element tag");
            i_ += 2;
            scopes.pop_back();
            return true;
        }
        ++i_;
        for (;;) {
            if (!chars(node.text, "<")) return false;
            if (i_ >= s_.size()) return failWith("unterminated element <" + node.name + ">");
            if (s_.substr(i_, 2) == "</") {
                i_ += 2;
                const std::string closing = name();
                if (closing != node.name) return failWith("</" + closing + "> closes <" + node.name + ">");
                if (i_ >= s_.size() || s_[i_] != '>') return failWith("bad end tag");
                ++i_;
                scopes.pop_back();
                return true;
            }
            if (s_.substr(i_, 2) == "<!" || s_.substr(i_, 2) == "<?") return failWith("markup we do not write");
            node.children.emplace_back();
            if (!element(node.children.back(), scopes)) return false;
        }
    }
};

inline std::expected<XmlNode, std::string> parseXml(std::string_view s) { return XmlParser(s).parse(); }

// ---------------------------------------------------------------------------
// Tiny pictures.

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
inline std::string makePng(int w, int h, const std::function<std::uint32_t(int, int)>& colour) {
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
inline std::string makeJpeg() {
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
