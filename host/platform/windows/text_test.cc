// The Windows helpers: command lines, UTF-16, paths, the system's texts.
#include <gtest/gtest.h>

#include "win.h"

namespace {

using platform::win::commandLine;
using platform::win::utf8;
using platform::win::wide;

// The list the system's own parser makes of a command line.
std::vector<std::string> parsed(const std::wstring& line) {
    using Parse = wchar_t**(WINAPI*)(const wchar_t*, int*);
    static const auto parse = platform::win::bind<Parse>(L"shell32.dll", "CommandLineToArgvW");
    int count = 0;
    wchar_t** args = parse(line.c_str(), &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(utf8(args[i]));
    ::LocalFree(args);
    return out;
}

}  // namespace

TEST(CommandLine, QuotesWhatNeedsItAndEscapesQuotesAndTheirBackslashes) {
    struct Case {
        std::string arg, written;
    };
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"--app=http://127.0.0.1:47841/play?job=0123&x=1", "--app=http://127.0.0.1:47841/play?job=0123&x=1"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\Program Files\\x\\", "\"C:\\Program Files\\x\\\\\""},
        {"C:\\no\\blanks\\", "C:\\no\\blanks\\"},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
        {"\\\\server\\share", "\\\\server\\share"},
        {"/select,", "/select,"},
        {"url.dll,FileProtocolHandler", "url.dll,FileProtocolHandler"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8(commandLine({c.arg})), c.written) << c.arg;
}

TEST(CommandLine, GivesTheListBackThroughTheSystemsParser) {
    // The first argument is the program, which the parser reads by a rule
    // of its own; program paths hold no quotes, so both rules agree on them.
    const std::vector<std::vector<std::string>> lists = {
        {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
         "--user-data-dir=C:\\Users\\\u05d3\u05e0\u05d4\\AppData\\Local\\VelmoraQuiz/window", "--window-size=1400,900"},
        {"rundll32.exe", "url.dll,FileProtocolHandler",
         "C:\\Users\\x\\Documents\\\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd\\\"quoted\" title.docx"},
        {"explorer.exe", "/select,", "C:\\a b\\c.quiz"},
        {"p", "", "ends in a backslash\\", "\\\\\"", "\"", "\\", "a\tb\nc", "https://x.example/?q=\"1 2\"&r=\\"},
    };
    for (const auto& argv : lists) EXPECT_EQ(parsed(commandLine(argv)), argv) << utf8(commandLine(argv));
}

TEST(CommandLine, ArgumentsAfterTheProgramsName) {
    using platform::win::arguments;
    const std::vector<std::vector<std::string>> lists = {
        {"C:\\Program Files\\Zelfira\\zelfira.exe", "C:\\Users\\\u05d3\\\u05d7\u05d9\u05d3\u05d5\u05df \u05e8\u05d0\u05e9\u05d5\u05df.quiz"},
        {"zelfira.exe", "a.quiz", "second file.quiz", "ends in\\"},
        {"zelfira.exe", ""},
    };
    for (const auto& argv : lists) {
        std::wstring line = commandLine(argv);
        EXPECT_EQ(arguments(line.c_str()), std::vector<std::string>(argv.begin() + 1, argv.end())) << utf8(line);
    }
    // A start without arguments, however the name is written.
    for (const wchar_t* line : {L"zelfira.exe", L"\"C:\\Program Files\\Zelfira\\zelfira.exe\"", L"\"C:\\a b\\z.exe\"  \t", L"z.exe ", L""})
        EXPECT_EQ(arguments(line), std::vector<std::string>{}) << utf8(line);
}

TEST(Text, UTF8AndUTF16RoundTrips) {
    const std::vector<std::string> texts = {
        "", "ascii", "\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd", "\u05e9\u05dc\u05d5\u05dd world \U0001F600",
        std::string("nul\0inside", 10),
    };
    for (const auto& text : texts) EXPECT_EQ(utf8(wide(text)), text);
    EXPECT_EQ(wide("\u05d0"), std::wstring(1, wchar_t(0x05d0)));
    EXPECT_EQ(wide("\U0001F600"), (std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}));
    // Broken input becomes U+FFFD, never a cut text.
    EXPECT_EQ(wide("a\xff" "b"), (std::wstring{L'a', wchar_t(0xFFFD), L'b'}));
    EXPECT_EQ(utf8(std::wstring{L'a', wchar_t(0xD800), L'b'}), "a\uFFFDb");
}

TEST(Text, PathsForTheSystemsCalls) {
    using platform::win::widePath;
    EXPECT_EQ(widePath("C:\\Users\\x/AppData/VelmoraQuiz/prefs.json"), L"C:\\Users\\x\\AppData\\VelmoraQuiz\\prefs.json");
    EXPECT_EQ(utf8(widePath("C:\\x/\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd")), "C:\\x\\\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd");
    // Long full paths get the prefix that lifts the length limit; others not.
    std::string name(300, 'n');
    EXPECT_EQ(widePath("C:\\docs/" + name), L"\\\\?\\C:\\docs\\" + wide(name));
    EXPECT_EQ(widePath("\\\\server\\share/" + name), L"\\\\?\\UNC\\server\\share\\" + wide(name));
    EXPECT_EQ(widePath("relative/" + name), L"relative\\" + wide(name));
    EXPECT_EQ(widePath("C:\\docs\\..\\" + name), L"C:\\docs\\..\\" + wide(name)) << "names the prefix would not resolve";
}

TEST(Text, SystemTextsHaveNoLineEnd) {
    std::string text = platform::win::systemText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    EXPECT_EQ(platform::win::systemText(0x2ffffff0), "error " + std::to_string(0x2ffffff0));
}

TEST(Text, OnlyWhatTheANSICodePageHoldsGoesThroughIt) {
    using platform::win::fitsCodePage;
    EXPECT_TRUE(fitsCodePage(L"C:\\Users\\x\\Documents\\quiz.docx"));
    EXPECT_TRUE(fitsCodePage(L"https://example.com/?a=1&b=2"));
    // Hebrew passes only where the code page is Hebrew's (or UTF-8); elsewhere
    // each letter would become "?" and the file would never be found.
    const std::wstring hebrew = wide("C:\\Users\\x\\Documents\\\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd\\a.pdf");
    UINT page = ::GetACP();
    EXPECT_EQ(fitsCodePage(hebrew), page == 1255 || page == CP_UTF8) << "code page " << page;
    EXPECT_EQ(fitsCodePage(L"\xD83D\xDE00"), page == CP_UTF8) << "no other code page holds an emoji";
}
