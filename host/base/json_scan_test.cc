#include "json_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(JSONScan, ChecksTheGrammarOfTheWholeText) {
    struct Case {
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"{}", true},
        {"[]", true},
        {" \t\r\n{\"a\" : [1, -0, 0.5, 1e9, -2.5E-3, 1E+2]} \n", true},
        {"\"text\"", true},
        {"0", true},
        {"true", true},
        {"null", true},
        {"[1,[2,{\"a\":[]}],{}]", true},
        {"\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u05D0 \\ud800\"", true},  // a lone surrogate escape is grammar
        {"\"\xFF\xFE\"", true},  // bytes inside strings are not checked as UTF-8
        {"", false},
        {"   ", false},
        {"{", false},
        {"{\"a\"}", false},
        {"{\"a\":}", false},
        {"{\"a\" 1}", false},
        {"{a:1}", false},
        {"{'a':1}", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"[1 2]", false},
        {"01", false},
        {"1.", false},
        {".5", false},
        {"-", false},
        {"+1", false},
        {"1e", false},
        {"1e+", false},
        {"tru", false},
        {"nul", false},
        {"True", false},
        {"NaN", false},
        {"\"abc", false},
        {"\"a\\x\"", false},
        {"\"\\u12g4\"", false},
        {"\"\\u123\"", false},
        {"\"a\tb\"", false},  // control characters must be escaped
        {"\"a\nb\"", false},
        {"{} {}", false},
        {"{}x", false},
        {"[1] ]", false},
        {std::string("[0]\0", 4), false},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonscan::valid(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(JSONScan, NestingIsLimitedToTenThousandLevels) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(jsonscan::valid(nested(10000)));
    EXPECT_FALSE(jsonscan::valid(nested(10001)));
    EXPECT_FALSE(jsonscan::valid(std::string(200000, '[')));  // no stack overflow either
}

TEST(JSONScan, PicksTheExactTextOfWantedTopLevelMembers) {
    struct Case {
        std::string text;
        std::string title, summary;  // exact value texts; empty when not found
    };
    const std::vector<Case> cases = {
        {R"({"title":"Quiz","_summary":"6 x 5"})", R"("Quiz")", R"("6 x 5")"},
        {R"({ "TITLE" : "a" , "_Summary":"b" })", R"("a")", R"("b")"},             // letter case ignored
        {R"({"title":"first","title":"second"})", R"("second")", ""},              // the later one counts
        {R"({"x":{"title":"inner"},"y":[{"title":"deep"}]})", "", ""},             // top level only
        {R"({"title":5,"_summary":{"a" : 1}})", "5", R"({"a" : 1})"},             // any kind, exact text
        {R"({"t\u0069tle":"escaped key"})", "", ""},                               // escapes never match
        {R"(["title","x"])", "", ""},
    };
    for (const auto& c : cases) {
        std::string_view title, summary;
        ASSERT_TRUE(jsonscan::valid(c.text, {{"title", &title}, {"_summary", &summary}})) << c.text;
        EXPECT_EQ(title, c.title) << c.text;
        EXPECT_EQ(summary, c.summary) << c.text;
    }
}

TEST(JSONScan, StringTextDecodesEscapes) {
    struct Case {
        std::string token, text;
    };
    const std::vector<Case> cases = {
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u05d0\u05D1")", "\u05d0\u05d1"},
        {R"("\u0041\u00e9\u20ac")", "A\u00e9\u20ac"},
        {R"("\ud83d\ude00")", "\U0001F600"},
        {R"("\ud83dx")", "\uFFFDx"},             // lone high half
        {R"("\ude00\ud83d")", "\uFFFD\uFFFD"},   // halves in the wrong order
        {R"("\ud83d\u0041")", "\uFFFDA"},        // a high half before a plain escape
        {"\"\xD7\x90\xFF\"", "\xD7\x90\xFF"},    // bytes as they stand
        {"5", ""},                               // not a string
        {"[\"a\"]", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonscan::stringText(c.token), c.text) << c.token;
}
