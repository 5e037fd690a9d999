#include "json_scan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chars.h"
#include "utf8.h"

namespace jsonscan {
namespace {

class Scanner {
public:
    Scanner(std::string_view text, std::initializer_list<Want> wants) : s_(text), wants_(wants) {}

    // One pass, without recursion: the open arrays and objects are a stack of
    // their opening bytes, so a deeply nested file costs no call stack.
    bool valid() {
        space();
        for (;;) {
            Start start = valueStart();
            if (start == Start::Bad) return false;
            if (start == Start::Opened) continue;  // its first value comes next
            if (!afterValue()) return false;
            if (open_.empty()) {
                space();
                return i_ == s_.size();
            }
        }
    }

private:
    static constexpr size_t maxDepth = 10000;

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

    enum class Start { Bad, Whole, Opened };

    // Reads a scalar or an empty array or object whole, or opens an array or
    // object (an object's first key read too).
    Start valueStart() {
        if (i_ >= s_.size()) return Start::Bad;
        auto whole = [](bool ok) { return ok ? Start::Whole : Start::Bad; };
        switch (s_[i_]) {
            case '"': return whole(string());
            case 't': return whole(word("true"));
            case 'f': return whole(word("false"));
            case 'n': return whole(word("null"));
            case '[':
            case '{': {
                if (open_.size() >= maxDepth) return Start::Bad;
                char kind = s_[i_];
                open_.push_back(kind);
                ++i_;
                space();
                if (at(kind == '[' ? ']' : '}')) {
                    ++i_;
                    open_.pop_back();
                    return Start::Whole;
                }
                return kind == '[' || memberKey() ? Start::Opened : Start::Bad;
            }
            default: return whole(number());
        }
    }

    // After a whole value: the separators and closing brackets that follow,
    // up to the start of the next value (or the end of the outermost one).
    // An array's or object's end is the end of a whole value again.
    bool afterValue() {
        for (;;) {
            if (open_.empty()) return true;
            if (open_.size() == 1 && memberPending_) {
                keep(memberKey_, s_.substr(memberStart_, i_ - memberStart_));
                memberPending_ = false;
            }
            space();
            char kind = open_.back();
            if (at(',')) {
                ++i_;
                space();
                return kind == '[' || memberKey();
            }
            if (at(kind == '[' ? ']' : '}')) {
                ++i_;
                open_.pop_back();
                continue;
            }
            return false;
        }
    }

    // A member's key and colon inside the innermost open object; a member of
    // the outermost object is noted, to be kept when its value ends.
    bool memberKey() {
        space();
        if (!at('"')) return false;
        size_t keyStart = i_;
        if (!string()) return false;
        std::string_view key = s_.substr(keyStart + 1, i_ - keyStart - 2);
        space();
        if (!at(':')) return false;
        ++i_;
        space();
        if (open_.size() == 1) {
            memberKey_ = key;
            memberStart_ = i_;
            memberPending_ = true;
        }
        return true;
    }

    // Members are taken in order, so a later one overrides an earlier one.
    void keep(std::string_view key, std::string_view valueText) {
        for (const auto& want : wants_)
            if (equalFold(key, want.key)) *want.found = valueText;
    }

    std::string_view s_;
    std::initializer_list<Want> wants_;
    size_t i_ = 0;
    std::vector<char> open_;  // '[' or '{' for each array or object not yet closed
    std::string_view memberKey_;
    size_t memberStart_ = 0;
    bool memberPending_ = false;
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
