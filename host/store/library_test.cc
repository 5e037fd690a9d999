#include "library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "folders.h"

namespace {

// Sets TZ for the life of the object and puts the earlier value back.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

SavedItem at(time_t seconds, long nanos) {
    SavedItem item;
    item.updated = platform::FileTime{seconds, nanos};
    item.known = true;
    return item;
}

}  // namespace

TEST(UpdatedText, WritesLocalTimeWithOffsetAndShortFraction) {
    struct Case {
        const char* zone;  // POSIX form: the name, then hours west of UTC
        SavedItem item;
        std::string expected;
    };
    const time_t t = 1700000000;  // 2023-11-14 22:13:20 UTC
    std::vector<Case> cases = {
        {"UTC0", at(t, 0), "2023-11-14T22:13:20Z"},
        {"IST-2", at(t, 0), "2023-11-15T00:13:20+02:00"},
        {"NST+3:30", at(t, 0), "2023-11-14T18:43:20-03:30"},
        {"UTC0", at(t, 500000000), "2023-11-14T22:13:20.5Z"},
        {"UTC0", at(t, 123456789), "2023-11-14T22:13:20.123456789Z"},
        {"UTC0", at(t, 1000), "2023-11-14T22:13:20.000001Z"},
        {"IST-2", at(0, 0), "1970-01-01T02:00:00+02:00"},
        {"IST-2", SavedItem{}, "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        LocalZone zone(c.zone);
        EXPECT_EQ(updatedText(c.item), c.expected) << c.zone << " " << c.item.updated.nanos;
    }
}

TEST(SavedJSON, ListsEntriesInTheirFieldOrderAndEmptyAsAList) {
    LocalZone zone("UTC0");
    EXPECT_EQ(jsontext::write(savedJSON({})), "[]");
    SavedItem item = at(1700000000, 0);
    item.id = "0123456789abcdef0123";
    item.title = "<b>";
    EXPECT_EQ(jsontext::write(savedJSON({item})),
              R"([{"id":"0123456789abcdef0123","title":"\u003cb\u003e","summary":"","updated":"2023-11-14T22:13:20Z"}])");
}

// Library files of every shape, listed from a configuration folder of the
// test's own: a file that is not valid JSON as a whole gives empty texts.
TEST(ListSaved, ReadsTitlesOnlyFromValidJSON) {
    namespace fs = std::filesystem;
    fs::path home = fs::temp_directory_path() / ("library_test_" + std::to_string(::getpid()));
    fs::remove_all(home);
    std::optional<std::string> old;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) old = v;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    const std::string alefs = "\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0";
    struct Case {
        std::string file;
        std::string title, summary;
    };
    std::vector<Case> cases = {
        {R"({"title":"t","_summary":"s"})", "t", "s"},
        {" \n{ \"title\" : \"t\" }\r\n", "t", ""},
        {R"({"x":[1,-2.5e+3,0,0.5E-1,true,false,null,{},[],{"a":[{}]}],"title":"t"})", "t", ""},
        {R"({"title":"\ud83d\ude00 \u05d0 \"q\" \\ \/ \b\f\n\r\t"})", "\U0001F600 \u05d0 \"q\" \\ / \b\f\n\r\t", ""},
        {R"({"title":"\ud800x"})", "\ufffdx", ""},
        {"{\"title\":\"" + alefs + "\\\"" + "bbbbbbbbb\"}", alefs + "\"bbbbbbbbb", ""},
        {R"({"title":"x","TITLE":"y","_Summary":"s"})", "y", "s"},
        {R"({"title":5,"_summary":"s"})", "", "s"},
        {R"({"a":{"title":"inner"}})", "", ""},
        {R"(["title","t"])", "", ""},
        {R"({"title":"t","x":01})", "", ""},
        {R"({"title":"t","x":1.})", "", ""},
        {R"({"title":"t","x":-})", "", ""},
        {R"({"title":"t","x":tru})", "", ""},
        {R"({"title":"t",})", "", ""},
        {R"({"title":"t"} x)", "", ""},
        {R"({"title":"t"}{})", "", ""},
        {R"({"title":"\x"})", "", ""},
        {R"({"title":"t","x":"\u12g4"})", "", ""},
        {"{\"title\":\"tab\there\"}", "", ""},
        {"{\"title\":\"" + alefs + alefs + "\x01\"}", "", ""},
        {"{\"title\":\"" + alefs + alefs, "", ""},
        {"{\"title\":\"t\"", "", ""},
        {"", "", ""},
    };
    fs::create_directories(savedDir());
    for (size_t i = 0; i < cases.size(); ++i) {
        char id[21];
        std::snprintf(id, sizeof id, "%020zx", i);
        std::ofstream(savedDir() + "/" + id + ".json", std::ios::binary) << cases[i].file;
    }
    auto items = listSaved();
    ASSERT_EQ(items.size(), cases.size());
    for (const auto& item : items) {
        const Case& c = cases[std::stoul(item.id, nullptr, 16)];
        EXPECT_EQ(item.title, c.title) << c.file;
        EXPECT_EQ(item.summary, c.summary) << c.file;
        EXPECT_TRUE(item.known);
    }

    // Every name ending in ".json" is an entry, whatever comes before; other
    // names, and folders, are not.
    fs::remove_all(savedDir());
    fs::create_directories(savedDir() + "/folder.json");
    for (std::string name : {".json", "a.b.json", "notes.txt", "x.JSON"})
        std::ofstream(savedDir() + "/" + name, std::ios::binary) << "{}";
    std::vector<std::string> ids;
    for (const auto& item : listSaved()) ids.push_back(item.id);
    std::ranges::sort(ids);
    EXPECT_EQ(ids, (std::vector<std::string>{"", "a.b"}));

    if (old) ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}

// Many files are read by a few threads at once; when no thread can be had,
// this one reads every share. Either way each file is listed once, newest first.
TEST(ListSaved, ManyFilesListedOnceNewestFirstWithOrWithoutThreads) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space cannot be set under the address sanitizer";
#endif
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("library_many_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::optional<std::string> old;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) old = v;

    // The same 200 files in two configuration folders, each file a second
    // older than the one before it.
    const size_t count = 200;
    const auto now = fs::file_time_type::clock::now();
    std::vector<std::string> newestFirst;
    for (const char* home : {"a", "b"}) {
        ::setenv("XDG_CONFIG_HOME", (root / home).c_str(), 1);
        fs::create_directories(savedDir());
        for (size_t i = 0; i < count; ++i) {
            char id[21];
            std::snprintf(id, sizeof id, "%020zx", (i * 7919) % 1000003);  // not in name order
            const std::string file = savedDir() + "/" + id + ".json";
            std::ofstream(file, std::ios::binary) << R"({"title":"t)" << i << R"("})";
            fs::last_write_time(file, now - std::chrono::seconds(i));
            if (home[0] == 'a') newestFirst.push_back(id);
        }
    }
    auto ids = [] {
        std::vector<std::string> out;
        for (const auto& item : listSaved()) out.push_back(item.id);
        return out;
    };

    // A child process whose address space has no room for another thread's
    // stack lists the second folder. Threads that wait for ever take up the
    // stacks of finished threads that are kept for reuse, until none is left.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::setenv("XDG_CONFIG_HOME", (root / "b").c_str(), 1);
        long pages = 0;
        if (std::ifstream statm("/proc/self/statm"); !(statm >> pages)) ::_exit(3);
        const rlim_t room = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (2u << 20);
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        bool refused = false;
        for (int i = 0; i < 1000 && !refused; ++i) {
            try {
                std::thread([] { ::pause(); }).detach();
            } catch (const std::system_error&) {
                refused = true;
            }
        }
        if (!refused) ::_exit(2);
        ::_exit(ids() == newestFirst ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong list without threads; 2: threads were not refused; 3: no limit";

    ::setenv("XDG_CONFIG_HOME", (root / "a").c_str(), 1);
    EXPECT_EQ(ids(), newestFirst);

    if (old) ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root);
}
