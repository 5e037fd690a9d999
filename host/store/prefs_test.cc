/*
 * Checks the text and JSON forms of the preferences, then reading and writing them as a file. The
 * file tests share a fixture that points XDG_CONFIG_HOME at a temporary folder for each test, and
 * write raw text or call the real functions there. Calls to loadPrefs and savePrefs are made with
 * the preferences lock held, as those functions require, while apiAccept takes the lock itself.
 */
#include "prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "folders.h"

namespace fs = std::filesystem;

TEST(PrefsText, IsTheIndentedFormWithSortedDismissals) {
    // With nothing dismissed, "seen" is left out altogether and not written as an empty object.
    EXPECT_EQ(prefsText({}), "{\n \"accepted\": false\n}");
    Prefs prefs;
    prefs.accepted = true;
    // Keys sort by their bytes: "<" before capitals.
    prefs.seen = {{"zeta", true}, {"A|B", true}, {"<q \"x\">\n", true}, {"7", false}};
    // The byte order is "7" (0x37), "<" (0x3c), "A" (0x41), "z" (0x7a). Quotes, line feeds and
    // angle brackets in a key are escaped, and a false mark is written like a true one.
    EXPECT_EQ(prefsText(prefs),
              "{\n"
              " \"accepted\": true,\n"
              " \"seen\": {\n"
              "  \"7\": false,\n"
              "  \"\\u003cq \\\"x\\\"\\u003e\\n\": true,\n"
              "  \"A|B\": true,\n"
              "  \"zeta\": true\n"
              " }\n"
              "}");
    EXPECT_EQ(jsontext::write(prefsJSON({})), R"({"accepted":false})");
    EXPECT_EQ(jsontext::write(prefsJSON(prefs)),
              R"({"accepted":true,"seen":{"7":false,"\u003cq \"x\"\u003e\n":true,"A|B":true,"zeta":true}})");
}

// Reading and writing "prefs.json" in a configuration folder of the test's own.
class PrefsFile : public testing::Test {
protected:
    // Leaves the folder missing on purpose, so a test can also see how the code behaves with no
    // file at all.
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("prefs_test_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    // Runs even after a failed assertion in the test body, so the environment is restored either
    // way.
    void TearDown() override {
        if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(home_);
    }
    void put(const std::string& text) {
        // SetUp makes no folder, and a stream cannot create one.
        fs::create_directories(configDir());
        std::ofstream(configDir() + "/prefs.json", std::ios::binary) << text;
    }
    // Gives the exact bytes, or an empty text when there is no file.
    std::string file() {
        std::ifstream in(configDir() + "/prefs.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path home_;
    std::optional<std::string> old_;
};

TEST_F(PrefsFile, ReadsWhatItCanAndDefaultsTheRest) {
    struct Case {
        std::string text;
        bool accepted;
        std::map<std::string, bool> seen;
    };
    // Damage to the whole, such as a missing brace, text after the object or a byte-order mark,
    // gives the defaults. A single member of the wrong kind is only skipped. In the case with "a"
    // twice, the later value 1 is not a boolean, so it overwrites true with false.
    std::vector<Case> cases = {
        {"{\"accepted\": true}", true, {}},
        {"{\"seen\": {\"b\": true, \"a\": true}}", false, {{"a", true}, {"b", true}}},
        {"{\"accepted\": \"yes\", \"seen\": {\"a\": true}}", false, {{"a", true}}},
        {"{\"accepted\": true, \"seen\": [\"a\"]}", true, {}},
        {"{\"ACCEPTED\": true, \"Seen\": {\"x\": true}}", true, {{"x", true}}},
        {"{\"accepted\": true", false, {}},
        {"{\"accepted\": true} {}", false, {}},
        {"[true]", false, {}},
        // Repeated members are read in turn; one of the wrong kind is skipped.
        {"{\"accepted\": true, \"accepted\": \"x\"}", true, {}},
        {"{\"accepted\": true, \"Accepted\": false, \"seen\": {\"a\": true, \"a\": 1}}", false, {{"a", false}}},
        {"\xEF\xBB\xBF{\"accepted\": true}", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        put(c.text);
        // Released at the end of each round. The mutex is not recursive, so a lock kept into the
        // next round would block it for good.
        auto lock = lockPrefs();
        Prefs prefs = loadPrefs();
        EXPECT_EQ(prefs.accepted, c.accepted) << c.text;
        EXPECT_EQ(prefs.seen, c.seen) << c.text;
    }
}

TEST_F(PrefsFile, AcceptingKeepsDismissalsAndRepeatsByteForByte) {
    {
        // The inner block ends this lock before apiAccept is called, which takes the same mutex
        // and would otherwise wait forever.
        auto lock = lockPrefs();
        EXPECT_FALSE(loadPrefs().accepted);  // no file, no folder
        Prefs prefs;
        prefs.seen["ad 1"] = true;
        // Also shows that saving works when the folder does not exist yet.
        ASSERT_TRUE(savePrefs(prefs));
    }
    // Success carries no JSON here; the check is on the result itself, not on the empty optional
    // inside it.
    ASSERT_TRUE(apiAccept());
    std::string once = file();
    EXPECT_EQ(once, "{\n \"accepted\": true,\n \"seen\": {\n  \"ad 1\": true\n }\n}");
    ASSERT_TRUE(apiAccept());
    // Accepting again loads the file and writes it back, so equal bytes show that nothing is lost
    // or reordered on the way.
    EXPECT_EQ(file(), once);
}
