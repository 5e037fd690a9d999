#include "json_text.h"

#include <gtest/gtest.h>

using jsontext::JSON;

TEST(JSONText, AnswersAreCompactInOrderAndEscaped) {
    // Lists of pairs that begin with a string become objects. With zeta ahead of alpha, sorted
    // output would fail.
    JSON answer = {{"zeta", 1}, {"alpha", "a<b>&c"}, {"mid", {{"y", true}, {"x", nullptr}}}};
    EXPECT_EQ(jsontext::write(answer),
              R"({"zeta":1,"alpha":"a\u003cb\u003e\u0026c","mid":{"y":true,"x":null}})");
    EXPECT_EQ(jsontext::write(JSON("line\nquote\"back\\tab\t\x01")), R"("line\nquote\"back\\tab\t\u0001")");
    EXPECT_EQ(jsontext::write(JSON("sep\u2028par\u2029")), R"("sep\u2028par\u2029")");
    EXPECT_EQ(jsontext::write(JSON("bad\xff")), R"("bad\ufffd")");
    EXPECT_EQ(jsontext::write(JSON("עברית")), "\"עברית\"");
}

TEST(JSONText, RawValuesAreEmbeddedCompactWithTheirOwnText) {
    // The zero in 1.50 would be lost if the text were parsed to a double and written again.
    JSON answer = {{"draft", jsontext::raw("{ \"n\" : 1.50, \"t\" : \"<a> b\" }")}, {"v", 1}};
    EXPECT_EQ(jsontext::write(answer), R"({"draft":{"n":1.50,"t":"\u003ca\u003e b"},"v":1})");
}

TEST(JSONText, FirstValueReadsOneValueAndIgnoresTheRest) {
    struct Case {
        std::string text;
        std::optional<std::string> expected;
    };
    // Text is refused when no value begins (blank text, tru), when no end is found (an unclosed
    // brace or string), or when the parser rejects the complete span ({'a':1}, a trailing comma,
    // the byte ff).
    std::vector<Case> cases = {
        {"  {\"a\": [1, 2]} trailing junk", "{\"a\": [1, 2]}"},
        {"[1,\"]\"] [2]", "[1,\"]\"]"},
        {"\"x\\\"y\" 5", "\"x\\\"y\""},
        {"-12.5e3 ", "-12.5e3"},
        {"null", "null"},
        {"true false", "true"},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"{\"a\":", std::nullopt},
        {"{'a':1}", std::nullopt},
        {"tru", std::nullopt},
        {"123abc", "123"},
        {"truex", "true"},
        {"null]", "null"},
        {"\"a\\ud83d\"", "\"a\\ud83d\""},
        {"\"\\ude00\\ud83d\" x", "\"\\ude00\\ud83d\""},
        {"\"\\ud83d", std::nullopt},
        {"{\"a\":1,}", std::nullopt},
        {"\"\xff\"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = jsontext::firstValue(c.text);
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, *c.expected);
        } else {
            EXPECT_FALSE(got.has_value()) << c.text;
        }
    }
}

TEST(JSONText, ForParserMendsOnlyLoneSurrogateEscapes) {
    std::string scratch;
    std::string_view whole = R"("pair \ud83d\ude00 ok")";
    EXPECT_EQ(jsontext::forParser(whole, scratch).data(), whole.data());  // nothing to mend: no copy
    EXPECT_EQ(jsontext::forParser(R"("a\ud83d\\ud800\udc00b\ud83d\ud83d\ude00\u00e9")", scratch),
              R"("a\ufffd\\ud800\ufffdb\ufffd\ud83d\ude00\u00e9")");
    // The text ends right after the half, so the search for its partner must stop there.
    EXPECT_EQ(jsontext::forParser(R"("\ud83d)", scratch), R"("\ufffd)");
    EXPECT_EQ(jsontext::forParser(R"(\u12)", scratch), R"(\u12)");
}

TEST(JSONText, MembersGiveTheExactTextOfEachValue) {
    // The brace inside the string must not end the value of data, and 7.10 must keep its zero.
    std::string text = R"({ "id" : "x\"y", "data" : {"b": [1 ,2], "s": "}"} , "n":  7.10 })";
    auto m = jsontext::members(text);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].first, "id");
    EXPECT_EQ(m[0].second, R"("x\"y")");
    EXPECT_EQ(m[1].first, "data");
    EXPECT_EQ(m[1].second, R"({"b": [1 ,2], "s": "}"})");
    EXPECT_EQ(m[2].second, "7.10");
    EXPECT_EQ(jsontext::members(R"({"\u0069d":1})")[0].first, "id");
}

TEST(JSONText, CompactKeepsNumbersAndEscapesButDropsSpace) {
    EXPECT_EQ(jsontext::compact("{ \"a\" : [ 1.0 , 2e3 ],\n \"b\" : \"x y\\u0041 <&>\" }"),
              "{\"a\":[1.0,2e3],\"b\":\"x y\\u0041 \\u003c\\u0026\\u003e\"}");
}

TEST(JSONText, ScriptSafeTextCannotCloseAScriptOrBreakALine) {
    // Unlike compact, this leaves ">" and "&" as they are.
    EXPECT_EQ(jsontext::scriptSafe("{\"t\":\"</script>\u2028\u2029>&\"}"),
              "{\"t\":\"\\u003c/script>\\u2028\\u2029>&\"}");
}
