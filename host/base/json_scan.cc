#include "json_scan.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "chars.h"
#include "utf8.h"

namespace jsonscan {
namespace {

class Scanner {
public:
    Scanner(std::string_view text, std::initializer_list<Want> wants) : s_(text), wants_(wants) {}

    bool valid() {
        space();
        if (!value(0)) return false;
        space();
        return i_ == s_.size();
    }

private:
    static constexpr int maxDepth = 10000;

    // Bytes that stand for themselves inside a string: all but the quote, the
    // backslash and control characters.
    static constexpr std::array<bool, 256> plainInString = [] {
        std::array<bool, 256> table{};
        for (int c = 0x20; c < 256; ++c) table[static_cast<size_t>(c)] = c != '"' && c != '\\';
        return table;
    }();

    // Past the run of plain string bytes at i, eight at a time; stops at or
    // before the first byte that is not plain.
    size_t skipPlain(size_t i) const {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
        while (i + 8 <= s_.size()) {
            std::uint64_t x;
            std::memcpy(&x, s_.data() + i, 8);
            std::uint64_t control = (x - ones * 0x20) & ~x & highs;  // some byte below 0x20
            if (control | hasZero(x ^ (ones * '"')) | hasZero(x ^ (ones * '\\'))) break;
            i += 8;
        }
        return i;
    }

    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }

    bool string() {
        ++i_;  // opening quote
        const size_t n = s_.size();
        while (i_ < n) {
            i_ = skipPlain(i_);
            while (i_ < n && plainInString[static_cast<unsigned char>(s_[i_])]) ++i_;
            if (i_ >= n) break;
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ + 1 >= n) return false;
                char e = s_[i_ + 1];
                if (e == 'u') {
                    if (i_ + 5 >= n || hex4(s_, i_ + 2) < 0) return false;
                    i_ += 6;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                           e == 't') {
                    i_ += 2;
                } else {
                    return false;
                }
                continue;
            }
            ++i_;
        }
        return false;
    }

    bool digits() {
        size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }

    bool number() {
        if (at('-')) ++i_;
        if (at('0')) {
            ++i_;
        } else if (!(i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') || !digits()) {
            return false;
        }
        if (at('.')) {
            ++i_;
            if (!digits()) return false;
        }
        if (at('e') || at('E')) {
            ++i_;
            if (at('+') || at('-')) ++i_;
            if (!digits()) return false;
        }
        return true;
    }

    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    bool value(int depth) {
        if (i_ >= s_.size()) return false;
        switch (s_[i_]) {
            case '"': return string();
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }

    bool array(int depth) {
        if (depth > maxDepth) return false;
        ++i_;
        space();
        if (at(']')) {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (!value(depth)) return false;
            space();
            if (at(',')) {
                ++i_;
                continue;
            }
            if (at(']')) {
                ++i_;
                return true;
            }
            return false;
        }
    }

    bool object(int depth) {
        if (depth > maxDepth) return false;
        ++i_;
        space();
        if (at('}')) {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (!at('"')) return false;
            size_t keyStart = i_;
            if (!string()) return false;
            std::string_view key = s_.substr(keyStart + 1, i_ - keyStart - 2);
            space();
            if (!at(':')) return false;
            ++i_;
            space();
            size_t valueStart = i_;
            if (!value(depth)) return false;
            if (depth == 1) keep(key, s_.substr(valueStart, i_ - valueStart));
            space();
            if (at(',')) {
                ++i_;
                continue;
            }
            if (at('}')) {
                ++i_;
                return true;
            }
            return false;
        }
    }

    // Members are taken in order, so a later one overrides an earlier one.
    void keep(std::string_view key, std::string_view valueText) {
        for (const auto& want : wants_)
            if (equalFold(key, want.key)) *want.found = valueText;
    }

    std::string_view s_;
    std::initializer_list<Want> wants_;
    size_t i_ = 0;
};

}  // namespace

bool valid(std::string_view text, std::initializer_list<Want> wants) { return Scanner(text, wants).valid(); }

std::string stringText(std::string_view token) {
    if (token.size() < 2 || token.front() != '"') return {};
    std::string out;
    out.reserve(token.size() - 2);
    // Four hexadecimal digits at `at`; U+FFFD where there are not four.
    auto unit = [&](size_t at) -> char32_t {
        int v = hex4(token, at);
        return v < 0 ? 0xfffd : static_cast<char32_t>(v);
    };
    for (size_t i = 1; i + 1 < token.size();) {
        char c = token[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        char e = token[i + 1];
        if (e != 'u') {
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: out += e;  // " \ /
            }
            i += 2;
            continue;
        }
        char32_t cp = unit(i + 2);
        i += 6;
        if (cp >= 0xd800 && cp < 0xdc00 && i + 5 < token.size() && token[i] == '\\' && token[i + 1] == 'u') {
            char32_t low = unit(i + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                i += 6;
            }
        }
        if (cp >= 0xd800 && cp < 0xe000) cp = 0xfffd;
        utf8::append(out, cp);
    }
    return out;
}

}  // namespace jsonscan
