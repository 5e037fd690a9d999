#include "chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Chars, EqualFoldIgnoresOnlyASCIILetterCase) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"title", "TITLE", true},
        {"_Summary", "_sUMMARY", true},
        {"", "", true},
        {"id", "ids", false},
        {"a-b", "A-B", true},
        {"@", "`", false},            // next to the letters in the table, not letters
        {"[", "{", false},
        {"\xD7\x90", "\xD7\x90", true},
        {"\xC3\xA9", "\xC3\x89", false},  // é and É: not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(equalFold(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Chars, UnicodeSpaceIsTheWhiteSpaceProperty) {
    for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                       U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
        EXPECT_TRUE(isUnicodeSpace(c)) << static_cast<unsigned long>(c);
    for (char32_t c : {U'\0', U'\x08', U'\x0E', U'a', U'\u200B', U'\u180E', U'\uFEFF', U'\u2060', U'\uFFFD'})
        EXPECT_FALSE(isUnicodeSpace(c)) << static_cast<unsigned long>(c);
}

TEST(Chars, TrimSpaceTakesWhiteSpaceFromBothEndsOnly) {
    struct Case {
        std::string text, trimmed;
    };
    const std::vector<Case> cases = {
        {"  a b  ", "a b"},
        {"\u00A0\u3000\u05D0 \u05D1\u2029\n", "\u05D0 \u05D1"},
        {"\t\r\n ", ""},
        {"", ""},
        {"x", "x"},
        {"\u200Bx\u200B", "\u200Bx\u200B"},   // zero width space is not white space
        {" \xFF ", "\xFF"},                   // an invalid byte is kept
        {"\xC2\xA0", ""},
        {"a\xC2", "a\xC2"},                   // cut-off sequence at the end stays
    };
    for (const auto& c : cases) EXPECT_EQ(trimSpace(c.text), c.trimmed) << testing::PrintToString(c.text);
}

TEST(Chars, HexDigitsInEitherCase) {
    const std::string digits = "0123456789abcdef", upper = "ABCDEF";
    for (std::size_t i = 0; i < digits.size(); ++i) EXPECT_EQ(hexDigit(digits[i]), static_cast<int>(i));
    for (std::size_t i = 0; i < upper.size(); ++i) EXPECT_EQ(hexDigit(upper[i]), static_cast<int>(10 + i));
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', static_cast<char>(0xE1)}) {
        EXPECT_EQ(hexDigit(c), -1) << static_cast<int>(c);
        EXPECT_FALSE(isLowerHex(c)) << static_cast<int>(c);
    }
    for (char c : digits) EXPECT_TRUE(isLowerHex(c)) << c;
    for (char c : upper) EXPECT_FALSE(isLowerHex(c)) << c;
}

TEST(Chars, Hex4ReadsFourDigitsOrNothing) {
    struct Case {
        std::string text;
        std::size_t at;
        int value;
    };
    const std::vector<Case> cases = {
        {"\\u05d0", 2, 0x05D0}, {"FFFF", 0, 0xFFFF}, {"dBfF!", 0, 0xDBFF}, {"0000", 0, 0},
        {"12g4", 0, -1},        {"123", 0, -1},      {"x123", 1, -1},      {"1234", 5, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(hex4(c.text, c.at), c.value) << c.text << " at " << c.at;
}
