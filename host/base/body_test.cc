#include "body.h"

#include <gtest/gtest.h>

#include "texts.h"

namespace {
const std::initializer_list<FieldSpec> saveFields = {{"id", FieldKind::Text}, {"data", FieldKind::Raw},
                                                     {"parts", FieldKind::TextList}};
}

TEST(DecodeRecord, MatchesKeysExactlyFirstThenInAnyLetterCase) {
    auto r = decodeRecord(R"({"ID":"upper","id":"exact","DATA":{"a" : 1},"other":5})", saveFields);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("id"), "exact");
    EXPECT_EQ(r->raw("data"), R"({"a" : 1})");
    EXPECT_EQ(decodeRecord(R"({"Id":"x"})", saveFields)->text("id"), "x");
    // The exact key wins whichever comes first; among other spellings the last one counts.
    EXPECT_EQ(decodeRecord(R"({"id":"exact","ID":"upper"})", saveFields)->text("id"), "exact");
    EXPECT_EQ(decodeRecord(R"({"id":"exact","ID":5})", saveFields)->text("id"), "exact");
    EXPECT_EQ(decodeRecord(R"({"Id":"one","iD":"two"})", saveFields)->text("id"), "two");
}

TEST(DecodeRecord, TextCutInsideASurrogatePairReadsAsReplacementCharacter) {
    // A browser cuts text by UTF-16 units and then escapes the half it kept.
    auto r = decodeRecord(R"({"id":"ab\ud83d","parts":["\ude00x"],"data":{"t":"\ud83d"}})", saveFields);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text("id"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(r->list("parts"), (std::vector<std::string>{"\xEF\xBF\xBDx"}));
    EXPECT_EQ(r->raw("data"), R"({"t":"\ud83d"})");  // raw text passes on as it came
}

TEST(DecodeRecord, KeepsRawTextByteForByteAndReadsOnlyTheFirstValue) {
    std::string body = "  {\"data\" :  [1.50, \"</script>\", {\"x\":null}] } trailing {";
    auto r = decodeRecord(body, saveFields);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->raw("data"), R"([1.50, "</script>", {"x":null}])");
    EXPECT_FALSE(r->raw("missing").has_value());
}

TEST(DecodeRecord, RefusesWhatIsNotTheRightKind) {
    const char* bad[] = {"", "   ", "not json", R"({"id":5})", R"({"id":["a"]})", R"({"parts":"guide"})",
                         R"({"parts":[1]})", "[1,2]", "\"text\"", R"({"id":"x")"};
    for (const char* body : bad) {
        auto r = decodeRecord(body, saveFields);
        ASSERT_FALSE(r) << body;
        EXPECT_EQ(r.error().text, texts::invalidData);
    }
}

TEST(DecodeRecord, NullLeavesFieldsEmpty) {
    auto whole = decodeRecord("null", saveFields);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->text("id"), "");
    auto field = decodeRecord(R"({"id":null,"parts":null,"data":null})", saveFields);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text("id"), "");
    EXPECT_FALSE(field->list("parts").has_value());
    EXPECT_EQ(field->raw("data"), "null");
    auto list = decodeRecord(R"({"parts":["a",null,"b"]})", saveFields);
    EXPECT_EQ(list->list("parts"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(DecodeRaw, GivesTheFirstValueOfAnyKind) {
    EXPECT_EQ(decodeRaw(" 42 43").value(), "42");
    EXPECT_EQ(decodeRaw("\"x\"").value(), "\"x\"");
    EXPECT_FALSE(decodeRaw("{"));
}

TEST(DecodeRecord, TextReadsTheSameWithOrWithoutEscapesAndLetters) {
    // Plain ASCII is taken as it stands; anything else goes through the parser.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"id":"data:image/png;base64,iVBOR+/="})", "data:image/png;base64,iVBOR+/="},
        {R"({"id":""})", ""},
        {R"({"id":"a\"b\\c\/d"})", "a\"b\\c/d"},
        {R"({"id":"\u05d0x\n"})", "\xD7\x90x\n"},
        {"{\"id\":\"\xD7\x90\"}", "\xD7\x90"},
    };
    for (const auto& [body, text] : cases) {
        auto r = decodeRecord(body, saveFields);
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->text("id"), text) << body;
    }
    // A control character or a broken letter is no text, taken as it stands or not.
    EXPECT_FALSE(decodeRecord("{\"id\":\"a\tb\"}", saveFields));
    EXPECT_FALSE(decodeRecord("{\"id\":\"\xD7\"}", saveFields));
}
