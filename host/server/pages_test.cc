#include "pages.h"

#include <gtest/gtest.h>

#include "content.h"
#include "session.h"

TEST(ReplaceAll, OnePassDoesNotSearchWhatItPutIn) {
    EXPECT_EQ(replaceAll("a __X__ b __Y__ __X__", {{"__X__", "__Y__"}, {"__Y__", "y"}}), "a __Y__ b y __Y__");
    EXPECT_EQ(replaceAll("___X__ _ __", {{"__X__", "x"}}), "_x _ __");
    EXPECT_EQ(replaceAll("", {{"__X__", "x"}}), "");
}

TEST(PNGDataAddress, IsStandardPaddedBase64) {
    EXPECT_EQ(pngDataAddress(""), "data:image/png;base64,");
    EXPECT_EQ(pngDataAddress("f"), "data:image/png;base64,Zg==");
    EXPECT_EQ(pngDataAddress("fo"), "data:image/png;base64,Zm8=");
    EXPECT_EQ(pngDataAddress("foo"), "data:image/png;base64,Zm9v");
    EXPECT_EQ(pngDataAddress(std::string("\xff\xfe\x00", 3)), "data:image/png;base64,//4A");
}

TEST(FillPage, LaterStagesFillWhatEarlierStagesBroughtIn) {
    setSessionToken("0123456789abcdef0123456789abcdef0123456789abcdef");
    std::string editor = fillPage(content::editorPage, std::nullopt, std::nullopt);
    EXPECT_EQ(editor.find("__"), std::string::npos) << "a placeholder is left";
    EXPECT_NE(editor.find("var TOKEN = \"0123456789abcdef0123456789abcdef0123456789abcdef\";"), std::string::npos);
    EXPECT_NE(editor.find("data-app=\"VelmoraQuiz\""), std::string::npos);
    EXPECT_NE(editor.find("data-version=\"1.0.0\""), std::string::npos);
    // The emblem of the signature footer, which the dialog markup brings in.
    size_t footer = editor.find("<footer class=\"sig\">");
    ASSERT_NE(footer, std::string::npos);
    EXPECT_NE(editor.find("<img src=\"" + pngDataAddress(content::emblemPNG) + "\"", footer), std::string::npos);
}

TEST(FillPage, QuizDataStaysAsWrittenAndScriptSafe) {
    setSessionToken("0123456789abcdef0123456789abcdef0123456789abcdef");
    std::string data = "{\"title\":\"</script> __TOKEN__ __SIG__ \u2028\"}";
    std::string game = fillPage(content::gamePage, data, std::nullopt);
    EXPECT_NE(game.find("{\"title\":\"\\u003c/script> __TOKEN__ __SIG__ \\u2028\"}"), std::string::npos);
    EXPECT_EQ(game.find(sessionToken()), std::string::npos) << "the game page carries no token";
}

TEST(FillPage, KitGetsNullForMissingDataAndPartsAndAnEscapedList) {
    std::string kit = fillPage(content::kitPage, std::nullopt, std::nullopt);
    EXPECT_NE(kit.find("var DATA = null;"), std::string::npos);
    EXPECT_NE(kit.find("var PARTS = null;"), std::string::npos);
    std::string withParts = fillPage(content::kitPage, "{}", std::vector<std::string>{"guide", "<b>&"});
    EXPECT_NE(withParts.find("var PARTS = [\"guide\",\"\\u003cb\\u003e\\u0026\"];"), std::string::npos);
    EXPECT_NE(fillPage(content::kitPage, "{}", std::vector<std::string>{}).find("var PARTS = [];"), std::string::npos);
}
