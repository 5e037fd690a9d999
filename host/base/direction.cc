#include "direction.h"

#include "utf8.h"

namespace {

struct Range {
    char32_t first, last;
};

// Characters of right-to-left scripts that are not strong: the Hebrew points
// and cantillation marks, Arabic's combining marks and its two sets of digits
// (which take their direction from their neighbours), and the formatting
// characters among them.
constexpr Range weakInRightToLeft[] = {
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7},
    {0x0600, 0x0607}, {0x0609, 0x060A}, {0x060C, 0x060C}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0660, 0x066C}, {0x0670, 0x0670}, {0x06D6, 0x06E4}, {0x06E7, 0x06ED}, {0x06F0, 0x06F9},
    {0x0711, 0x0711}, {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x07FD, 0x07FD},
    {0x0816, 0x082D}, {0x0859, 0x085B}, {0x0890, 0x089F}, {0x08CA, 0x08FF}, {0xFB1E, 0xFB1E},
    {0xFD3E, 0xFD3F}, {0xFDFD, 0xFDFF}, {0xFE70, 0xFE70}, {0xFEFF, 0xFEFF},
};

// The blocks of right-to-left scripts: Hebrew, Arabic, Syriac, Thaana, NKo,
// Samaritan, Mandaic and Arabic's extensions; the Hebrew and Arabic
// presentation forms; and the historic right-to-left scripts above U+10800.
constexpr Range rightToLeft[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF},
};

// Characters without a direction of their own outside ASCII: Latin-1's signs,
// the combining marks, the spacing modifiers, general punctuation with the
// marks and isolates, super- and subscripts, currency, letter-like symbols
// and number forms, arrows, mathematics, technical and box drawing signs,
// shapes, symbols and dingbats, CJK punctuation, variation selectors, the
// small and half-width forms of punctuation, specials, and the emoji and
// symbols of the supplementary planes and tags.
constexpr Range neutral[] = {
    {0x0080, 0x00A9}, {0x00AB, 0x00B4}, {0x00B6, 0x00B9}, {0x00BB, 0x00BF}, {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x02B9, 0x02BA}, {0x02C2, 0x02CF}, {0x02D2, 0x02DF}, {0x02E5, 0x02ED},
    {0x02EF, 0x036F}, {0x0483, 0x0489}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x2000, 0x200D},
    {0x2010, 0x2070}, {0x2074, 0x207E}, {0x2080, 0x208E}, {0x20A0, 0x20FF}, {0x2100, 0x2101},
    {0x2103, 0x2106}, {0x2108, 0x2109}, {0x2114, 0x2114}, {0x2116, 0x2118}, {0x211E, 0x2123},
    {0x2125, 0x2125}, {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E}, {0x213A, 0x213B},
    {0x2140, 0x2144}, {0x214A, 0x214D}, {0x2150, 0x215F}, {0x2189, 0x218B}, {0x2190, 0x2335},
    {0x237B, 0x2394}, {0x2396, 0x249B}, {0x24EA, 0x26AB}, {0x26AD, 0x27FF}, {0x2900, 0x2BFF},
    {0x2CE5, 0x2CEA}, {0x2CEF, 0x2CF1}, {0x2CF9, 0x2CFF}, {0x2DE0, 0x2E5D}, {0x2E80, 0x2FFF},
    {0x3000, 0x3004}, {0x3008, 0x3020}, {0x302A, 0x302D}, {0x3030, 0x3030}, {0x3036, 0x3037},
    {0x303D, 0x303F}, {0x3099, 0x309C}, {0x30A0, 0x30A0}, {0x30FB, 0x30FB}, {0xA490, 0xA4C6},
    {0xFE00, 0xFE6F}, {0xFF00, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFE0, 0xFFEE},
    {0xFFF0, 0xFFFF}, {0x1F000, 0x1FBFF}, {0xE0000, 0xE0FFF},
};

template <size_t N>
bool within(const Range (&ranges)[N], char32_t c) {
    for (const Range& r : ranges)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

bool isASCIILetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<TextDirection> strongDirection(char32_t c) {
    if (c < 0x80) return isASCIILetter(c) ? std::optional(TextDirection::LeftToRight) : std::nullopt;
    if (c == 0x200E) return TextDirection::LeftToRight;  // left-to-right mark
    if (c == 0x200F || c == 0x061C) return TextDirection::RightToLeft;  // right-to-left mark, Arabic letter mark
    if (within(rightToLeft, c)) {
        if (c == 0x061C || !within(weakInRightToLeft, c)) return TextDirection::RightToLeft;
        return std::nullopt;
    }
    if (within(neutral, c) || c == 0xFFFD) return std::nullopt;
    return TextDirection::LeftToRight;
}

std::optional<TextDirection> firstStrongDirection(std::string_view text) {
    int isolates = 0;  // open isolates: what they hold does not count
    for (size_t i = 0; i < text.size();) {
        auto [c, length] = utf8::decode(text, i);
        i += length;
        if (c >= 0x2066 && c <= 0x2068) {
            ++isolates;
        } else if (c == 0x2069) {
            if (isolates > 0) --isolates;
        } else if (isolates == 0) {
            if (auto direction = strongDirection(c)) return direction;
        }
    }
    return std::nullopt;
}
