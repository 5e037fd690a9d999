#include "chars.h"

#include "utf8.h"

bool equalFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

std::string_view trimSpace(std::string_view text) {
    std::size_t begin = text.size(), end = 0;  // of the code points that are not white space
    for (std::size_t i = 0; i < text.size();) {
        auto [c, n] = utf8::decode(text, i);
        if (!isUnicodeSpace(c)) {
            if (begin == text.size()) begin = i;
            end = i + n;
        }
        i += n;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

int hex4(std::string_view text, std::size_t at) {
    if (at > text.size() || text.size() - at < 4) return -1;
    int value = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        int d = hexDigit(text[k]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}
