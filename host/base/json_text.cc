/*
 * Cuts exact spans out of JSON text and turns JSON values back into text. Reading takes two steps:
 * skipValue finds where a value ends by structure alone, then the library's parser validates that
 * span or decodes a key, after forParser has mended what the parser would refuse. Writing recurses
 * over the value; a binary value made by raw goes through compact and so joins the answer without
 * being parsed. The spans that firstValue and members return point into the caller's text, which
 * must outlive them.
 */
#include "json_text.h"

#include <charconv>
#include <cstdio>

#include "chars.h"
#include "utf8.h"

namespace jsontext {
namespace {

constexpr std::uint8_t rawSubtype = 0x4a;  // marks a binary value that holds JSON text

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Index just past the string that opens at text[i] (a quote), or npos.
size_t skipString(std::string_view text, size_t i) {
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Index just past the value that begins at text[i], by structure alone; the
// caller validates the span.
size_t skipValue(std::string_view text, size_t i) {
    if (i >= text.size()) return std::string_view::npos;
    char c = text[i];
    if (c == '"') return skipString(text, i);
    if (c == '{' || c == '[') {
        // One count serves both kinds of bracket: {"a":[1]} goes 1, 2, 1, 0. A mismatch such as [}
        // also ends at 0 and is left to validation.
        int depth = 0;
        for (; i < text.size(); ++i) {
            char d = text[i];
            if (d == '"') {
                i = skipString(text, i);
                if (i == std::string_view::npos) return i;
                // skipString gives the index past the closing quote, and the loop adds one more.
                // In ["a"] it returns 4, so i goes back to 3 and the loop lands on the bracket at
                // 4.
                --i;
            } else if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0) return i + 1;
            }
        }
        return std::string_view::npos;
    }
    for (std::string_view word : {"true", "false", "null"})
        if (text.substr(i, word.size()) == word) return i + word.size();
    // Takes the longest run of characters a number can hold, whatever their order: 123abc yields
    // 123, and 1-2 is one span that validation refuses. An empty run means that no value begins
    // here.
    size_t j = i;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '-' ||
                               text[j] == '+' || text[j] == '.' || text[j] == 'e' || text[j] == 'E'))
        ++j;
    return j == i ? std::string_view::npos : j;
}

void appendEscape(std::string& out, unsigned code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", code);
    out += buf;
}

void writeString(std::string& out, std::string_view s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '<': case '>': case '&': appendEscape(out, c); break;
                default:
                    if (c < 0x20) appendEscape(out, c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        size_t n = utf8::validLength(s, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
        } else if (n == 3 && c == 0xe2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xa8 || static_cast<unsigned char>(s[i + 2]) == 0xa9)) {
            appendEscape(out, static_cast<unsigned char>(s[i + 2]) == 0xa8 ? 0x2028 : 0x2029);
            i += 3;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    out += '"';
}

void writeValue(std::string& out, const JSON& v) {
    switch (v.type()) {
        case JSON::value_t::null: out += "null"; break;
        case JSON::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
        case JSON::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
        case JSON::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
        case JSON::value_t::number_float: {
            // to_chars writes the shortest digits that read back as the same double, whatever the
            // locale. That is at most 24 characters with no terminating zero, hence the append up
            // to r.ptr.
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
            out.append(buf, r.ptr);
            break;
        }
        case JSON::value_t::string: writeString(out, v.get_ref<const std::string&>()); break;
        case JSON::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += ',';
                first = false;
                writeValue(out, item);
            }
            out += ']';
            break;
        }
        case JSON::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first) out += ',';
                first = false;
                writeString(out, key);
                out += ':';
                writeValue(out, item);
            }
            out += '}';
            break;
        }
        // The subtype is not looked at: a binary value is taken as JSON text, so it must come from
        // raw.
        case JSON::value_t::binary: {
            const auto& bytes = v.get_binary();
            out += compact(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
        }
        case JSON::value_t::discarded: out += "null"; break;
    }
}

}  // namespace

// The result points into scratch when something was mended, so both arguments must outlive it.
std::string_view forParser(std::string_view text, std::string& scratch) {
    bool copied = false;
    // The search stays in text even after the copy is made; each mend puts six characters for six,
    // so i is right for both.
    for (size_t i = text.find('\\'); i < text.size(); i = text.find('\\', i)) {
        if (i + 1 >= text.size() || text[i + 1] != 'u') {
            i += 2;  // an escape of one character, perhaps a backslash
            continue;
        }
        int unit = hex4(text, i + 2);
        bool lone = false;
        if (unit >= 0xd800 && unit <= 0xdbff) {
            bool paired = i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' &&
                          hex4(text, i + 8) >= 0xdc00 && hex4(text, i + 8) <= 0xdfff;
            if (paired) {
                i += 12;
                continue;
            }
            lone = true;
        } else if (unit >= 0xdc00 && unit <= 0xdfff) {
            // A low half that belongs to a pair was passed along with its high half, so one met
            // here stands alone.
            lone = true;
        }
        if (lone) {
            // Copied once, at the first lone half; assigning again would undo the earlier mends.
            if (!copied) scratch.assign(text);
            copied = true;
            scratch.replace(i, 6, "\\ufffd");
        }
        i += 6;
    }
    return copied ? std::string_view(scratch) : text;
}

std::optional<std::string_view> firstValue(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    size_t end = skipValue(text, start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view value = text.substr(start, end - start);
    std::string scratch;
    // The mended copy serves validation only; the span returned keeps its own escapes.
    if (!JSON::accept(forParser(value, scratch))) return std::nullopt;
    return value;
}

// Expects a valid object that starts at its brace, as firstValue returns it. Repeated keys give
// repeated entries.
std::vector<std::pair<std::string, std::string_view>> members(std::string_view text) {
    std::vector<std::pair<std::string, std::string_view>> out;
    size_t i = 1;  // past "{"
    auto skipSpace = [&] {
        while (i < text.size() && isSpace(text[i])) ++i;
    };
    for (;;) {
        skipSpace();
        // In a valid object anything but a quote here is the closing brace, at once for {}.
        if (i >= text.size() || text[i] != '"') break;
        size_t keyEnd = skipString(text, i);
        std::string scratch;
        std::string key = JSON::parse(forParser(text.substr(i, keyEnd - i), scratch)).get<std::string>();
        i = keyEnd;
        skipSpace();
        ++i;  // ":"
        skipSpace();
        size_t valueEnd = skipValue(text, i);
        out.emplace_back(std::move(key), text.substr(i, valueEnd - i));
        i = valueEnd;
        skipSpace();
        if (i < text.size() && text[i] == ',') ++i;
    }
    return out;
}

// Copies the bytes, so jsonText need not outlive the result.
JSON raw(std::string_view jsonText) {
    return JSON::binary(std::vector<std::uint8_t>(jsonText.begin(), jsonText.end()), rawSubtype);
}

std::string write(const JSON& value) {
    std::string out;
    writeValue(out, value);
    return out;
}

std::string compact(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size();) {
        char c = json[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '"') {
            size_t end = skipString(json, i);
            if (end == std::string_view::npos) end = json.size();
            // Copy the string's text, escaping what answers escape.
            for (size_t k = i; k < end; ++k) {
                unsigned char b = static_cast<unsigned char>(json[k]);
                if (b == '\\') {
                    out += json.substr(k, 2);
                    ++k;
                } else if (b == '<' || b == '>' || b == '&') {
                    appendEscape(out, b);
                } else if (b == 0xe2 && k + 2 < end && static_cast<unsigned char>(json[k + 1]) == 0x80 &&
                           (static_cast<unsigned char>(json[k + 2]) == 0xa8 ||
                            static_cast<unsigned char>(json[k + 2]) == 0xa9)) {
                    appendEscape(out, static_cast<unsigned char>(json[k + 2]) == 0xa8 ? 0x2028 : 0x2029);
                    k += 2;
                } else {
                    out += static_cast<char>(b);
                }
            }
            i = end;
        } else {
            // Tokens outside strings are copied character by character, so 1.50 stays 1.50.
            out += c;
            ++i;
        }
    }
    return out;
}

// Valid JSON has "<" only inside strings, so replacing it everywhere leaves the structure alone,
// and a parser still reads the same strings.
std::string scriptSafe(std::string_view json) {
    std::string out;
    out.reserve(json.size() + json.size() / 16);
    for (size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (static_cast<unsigned char>(c) == 0xe2 && i + 2 < json.size() &&
                   static_cast<unsigned char>(json[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(json[i + 2]) == 0xa8 ||
                    static_cast<unsigned char>(json[i + 2]) == 0xa9)) {
            out += static_cast<unsigned char>(json[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace jsontext
