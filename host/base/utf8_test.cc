#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UTF8, ValidLengthTakesOnlyWellFormedSequences) {
    struct Case {
        std::string bytes;
        std::size_t length;  // at offset 0
    };
    const std::vector<Case> cases = {
        {"a", 1},
        {std::string(1, '\0'), 1},
        {"\x7F", 1},
        {"\xC2\x80", 2},              // U+0080, the first of two bytes
        {"\xDF\xBF", 2},              // U+07FF
        {"\xD7\x90", 2},              // Hebrew alef
        {"\xE0\xA0\x80", 3},          // U+0800
        {"\xED\x9F\xBF", 3},          // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", 3},          // U+E000, just above them
        {"\xEF\xBF\xBF", 3},          // U+FFFF
        {"\xF0\x90\x80\x80", 4},      // U+10000
        {"\xF4\x8F\xBF\xBF", 4},      // U+10FFFF
        {"\x80", 0},                  // a continuation byte alone
        {"\xBF", 0},
        {"\xC0\xAF", 0},              // overlong "/"
        {"\xC1\xBF", 0},              // overlong
        {"\xE0\x9F\xBF", 0},          // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0},      // overlong four-byte form
        {"\xED\xA0\x80", 0},          // U+D800, a surrogate
        {"\xED\xBF\xBF", 0},          // U+DFFF
        {"\xF4\x90\x80\x80", 0},      // past U+10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC2", 0},                  // cut short
        {"\xE2\x82", 0},
        {"\xF0\x9F\x98", 0},
        {"\xC2" "a", 0},              // a lead byte before a plain one
        {"\xE2\x28\xA1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8::validLength(c.bytes, 0), c.length) << testing::PrintToString(c.bytes);
    // The length counts from the offset asked for.
    EXPECT_EQ(utf8::validLength("a\xE2\x82\xAC", 1), 3u);
    EXPECT_EQ(utf8::validLength("\xE2\x82\xAC", 1), 0u);
}

TEST(UTF8, DecodeGivesTheCodePointOrOneReplacedByte) {
    struct Case {
        std::string bytes;
        char32_t value;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"A", U'A', 1},
        {"\xD7\x90", U'\u05D0', 2},
        {"\xE2\x80\xA8", U'\u2028', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\x80", 0xFFFD, 1},
        {"\xC0\xA0", 0xFFFD, 1},      // an overlong space is no space
        {"\xED\xA0\x80", 0xFFFD, 1},
        {"\xF0\x9F\x98", 0xFFFD, 1},
    };
    for (const auto& c : cases) {
        auto got = utf8::decode(c.bytes, 0);
        EXPECT_EQ(got.value, c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(UTF8, AppendWritesEachLengthAndReadsBack) {
    struct Case {
        char32_t value;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {U'\0', std::string(1, '\0')}, {U'\x7F', "\x7F"},           {U'\x80', "\xC2\x80"},
        {U'\u07FF', "\xDF\xBF"},       {U'\u0800', "\xE0\xA0\x80"}, {U'\uFFFD', "\xEF\xBF\xBD"},
        {U'\U00010000', "\xF0\x90\x80\x80"}, {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        utf8::append(out, c.value);
        EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned long>(c.value);
        auto back = utf8::decode(out, 1);
        EXPECT_EQ(back.value, c.value);
        EXPECT_EQ(back.length, c.bytes.size());
    }
    EXPECT_EQ(utf8::replacement, "\xEF\xBF\xBD");
}
