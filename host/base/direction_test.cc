#include "direction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr auto L = TextDirection::LeftToRight;
constexpr auto R = TextDirection::RightToLeft;

}  // namespace

TEST(FirstStrongDirection, TakesTheFirstLetterPastDigitsPunctuationAndMarks) {
    const struct {
        std::string text;
        std::optional<TextDirection> direction;
    } cases[] = {
        {"What color is the sky?", L},
        {"\u05de\u05d4 \u05e6\u05d1\u05e2 \u05d4\u05e9\u05de\u05d9\u05dd?", R},                  // Hebrew
        {"\u05de\u05d4 \u05d4\u05e4\u05d9\u05e8\u05d5\u05e9 \u05e9\u05dc apple?", R},         // Hebrew with an English word
        {"HTML \u05d4\u05d9\u05d0 \u05e9\u05e4\u05d4", L},                                     // an English word first
        {"1948 \u05e7\u05d5\u05dd \u05d4\u05de\u05d3\u05d9\u05e0\u05d4", R},                   // a number, then Hebrew
        {"3 + 4 = ?", std::nullopt},                                                             // no letter at all
        {"  (12.5%) \"x\"", L},
        {"\u2014 \u00ab\u05e9\u05dc\u05d5\u05dd\u00bb", R},                                     // dash and guillemets, then Hebrew
        {"\u00a9 \u00bd Paris", L},
        {"\U0001F600 \U0001F389 \u05d7\u05d2", R},                                               // emoji, then Hebrew
        {"\u2764\ufe0f love", L},
        {"\u05b0\u05b8 x", L},                                                                  // Hebrew points alone are no letter
        {"\u0661\u0662\u0663 abc", L},                                                          // Arabic-Indic digits are weak
        {"\u0645\u0631\u062d\u0628\u0627", R},                                                  // Arabic
        {"\u00e9t\u00e9", L},                                                                    // Latin with accents
        {"\u041f\u0440\u0438\u0432\u0435\u0442", L},                                             // Cyrillic
        {"\u65e5\u672c", L},                                                                     // CJK
        {"\u00aa", L},                                                                           // feminine ordinal: a letter
        {"\u00d7\u00f7 \u05d0", R},                                                              // times and divide are signs
        {"\u200f123 abc", R},                                                                    // right-to-left mark
        {"\u200e\u05d0", L},                                                                     // left-to-right mark
        {"\u2067abc\u2069 \u05d0", R},                                                           // an isolate does not count
        {"\u2066\u2067\u05d0\u2069x\u2069 y", L},                                                // nested isolates
        {"\u2069a", L},                                                                          // an end without a start
        {"\u2068abc", std::nullopt},                                                             // an isolate never closed
        {"\xff\xfe" "abc", L},                                                                   // invalid bytes are skipped
        {"\xd7", std::nullopt},                                                                  // a cut sequence
        {"", std::nullopt},
        {"\ufb1d\u05d9", R},                                                                     // presentation forms
        {"\U00010900", R},                                                                       // Phoenician
        {"\U0001D400", L},                                                                       // mathematical bold A
    };
    for (const auto& c : cases) EXPECT_EQ(firstStrongDirection(c.text), c.direction) << c.text;
}

TEST(StrongDirection, DigitsAndSignsAreNeutral) {
    for (char32_t c : {U'0', U'9', U' ', U'.', U'?', U'-', U'\n', U'\t', U'\u00a0', U'\u20aa', U'\u05bd', U'\u2022'})
        EXPECT_EQ(strongDirection(c), std::nullopt) << static_cast<unsigned>(c);
    EXPECT_EQ(strongDirection(U'\u05be'), R) << "maqaf";
    EXPECT_EQ(strongDirection(U'\u05d0'), R);
    EXPECT_EQ(strongDirection(U'\u05ea'), R);
    EXPECT_EQ(strongDirection(U'a'), L);
    EXPECT_EQ(strongDirection(U'Z'), L);
}
