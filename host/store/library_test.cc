/*
 * Checks how the files of the saved library become list entries: the time text, the JSON form,
 * which titles and summaries are read, when a file is read again, and how the work is shared among
 * threads. The ListSaved tests follow one path: they point XDG_CONFIG_HOME at a folder of their
 * own, write files into savedDir(), call listSaved and compare, then put the variable back and
 * delete the folder. The variable has to be set before savedDir() is asked for, since the files
 * must land in the test's folder. Environment variables belong to the whole process, so these
 * tests cannot overlap within one process.
 */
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

#include <unistd.h>

#include "folders.h"

namespace {

// Sets TZ for the life of the object and puts the earlier value back.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        // Copied into a string because the pointer getenv gives may not outlast the setenv below.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~LocalZone() {
        // A variable that was not set has to be removed again: an empty TZ is not the same as
        // none. The tzset that follows makes the C library take up the restored zone.
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from a TZ set to an empty text.
    std::optional<std::string> old_;
};

// Marks the item as known, so that even at(0, 0) stands for a real time, 1970, where a default
// SavedItem is expected to give the year 1.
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
    // POSIX counts hours west of UTC, so "IST-2" is two hours east and 22:13:20 becomes 00:13:20
    // on the next day, while "NST+3:30" gives 18:43:20. Fractions lose their trailing zeros but
    // keep the leading ones: 500000000 ns is ".5" and 1000 ns is ".000001". The default item is
    // expected in UTC form even under "IST-2".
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
        // Lives for one round of the loop, so each zone is undone before the next case saves the
        // value it finds.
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
    // The process id keeps test runs that happen at the same time in separate folders.
    fs::path home = fs::temp_directory_path() / ("library_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since stray files would
    // change the number of entries.
    fs::remove_all(home);
    std::optional<std::string> old;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) old = v;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    // A run of two-byte characters, which puts an escape, a control byte or the missing end of a
    // text well behind the opening quote.
    const std::string alefs = "\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0\u05d0";
    struct Case {
        std::string file;
        std::string title, summary;
    };
    // Keys match in any letter case and the later one wins, so "title":"x" followed by "TITLE":"y"
    // gives "y". A title that is a number is empty but leaves the summary alone, a title inside a
    // nested object does not count, and half a surrogate pair becomes U+FFFD. A syntax error
    // anywhere, even after a good title, empties both texts.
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
        // Twenty hexadecimal digits and the closing zero. The id is the case's index, so case 10
        // is stored under nineteen zeros and "a".
        char id[21];
        std::snprintf(id, sizeof id, "%020zx", i);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // listSaved looks at it. The last case writes no bytes but still creates its file.
        std::ofstream(savedDir() + "/" + id + ".json", std::ios::binary) << cases[i].file;
    }
    auto items = listSaved();
    // Files that are not valid JSON count too: they lose their texts, not their place in the list.
    ASSERT_EQ(items.size(), cases.size());
    for (const auto& item : items) {
        // The list comes in an order of its own, so the case is found by reading the id back as a
        // hexadecimal number.
        const Case& c = cases[std::stoul(item.id, nullptr, 16)];
        EXPECT_EQ(item.title, c.title) << c.file;
        EXPECT_EQ(item.summary, c.summary) << c.file;
        EXPECT_TRUE(item.known);
    }

    // Every name ending in ".json" is an entry, whatever comes before; other
    // names, and folders, are not.
    fs::remove_all(savedDir());
    // Creates savedDir() as well as a folder inside it whose name ends like an entry's.
    fs::create_directories(savedDir() + "/folder.json");
    for (std::string name : {".json", "a.b.json", "notes.txt", "x.JSON"})
        std::ofstream(savedDir() + "/" + name, std::ios::binary) << "{}";
    std::vector<std::string> ids;
    for (const auto& item : listSaved()) ids.push_back(item.id);
    std::ranges::sort(ids);
    // ".json" leaves an empty id and "a.b.json" leaves "a.b", as only the last ending is cut off.
    // "x.JSON" is missing because the ending is matched by letter case.
    EXPECT_EQ(ids, (std::vector<std::string>{"", "a.b"}));

    if (old) ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}

// A file that keeps its size and modification time is not read again; one
// saved anew is, and one removed leaves the list.
TEST(ListSaved, ReadsAgainOnlyFilesThatChanged) {
    namespace fs = std::filesystem;
    fs::path home = fs::temp_directory_path() / ("library_cache_test_" + std::to_string(::getpid()));
    fs::remove_all(home);
    std::optional<std::string> old;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) old = v;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    fs::create_directories(savedDir());
    // The first letter of each id is enough for the checks below to tell the two files apart.
    const std::string a = savedDir() + "/aaaaaaaaaaaaaaaaaaaa.json", b = savedDir() + "/bbbbbbbbbbbbbbbbbbbb.json";
    ASSERT_TRUE(writeFileSafe(a, R"({"title":"one"})"));
    ASSERT_TRUE(writeFileSafe(b, R"({"title":"two"})"));
    // Calls listSaved afresh each time and gives texts such as "a:one". They are sorted because
    // the order of the list, which depends on modification times, is not what this test is about.
    auto titles = [] {
        std::vector<std::string> out;
        for (const auto& item : listSaved()) out.push_back(item.id.substr(0, 1) + ":" + item.title);
        std::ranges::sort(out);
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"a:one", "b:two"}));

    // The same size and time, other bytes: the list still has what it read.
    const auto time = fs::last_write_time(a);
    // Both texts are 15 bytes long, so the size stays the same. Writing moves the modification
    // time, which is why the next line puts the old one back; without it the file would count as
    // changed.
    std::ofstream(a, std::ios::binary | std::ios::trunc) << R"({"title":"ONE"})";
    fs::last_write_time(a, time);
    EXPECT_EQ(titles(), (std::vector<std::string>{"a:one", "b:two"}));
    // Saved anew (a new file renamed over the old one), of the same size.
    ASSERT_TRUE(writeFileSafe(b, R"({"title":"TWO"})"));
    // Only b shows new text. Its time is not put back, while a still has the size and time it was
    // first read with and so keeps "one".
    EXPECT_EQ(titles(), (std::vector<std::string>{"a:one", "b:TWO"}));
    fs::remove(a);
    EXPECT_EQ(titles(), (std::vector<std::string>{"b:TWO"}));
    // The file returns under its old name with another text, so the "one" read before its removal
    // must not come back.
    ASSERT_TRUE(writeFileSafe(a, R"({"title":"back"})"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"a:back", "b:TWO"}));

    if (old) ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}

TEST(ListSaved, ALargeLibraryReadByThreadsOrWithoutThemListsEachQuizOnceNewestFirst) {
    namespace fs = std::filesystem;
    fs::path home = fs::temp_directory_path() / ("library_threads_" + std::to_string(::getpid()));
    fs::remove_all(home);
    std::optional<std::string> old;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) old = v;
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);

    // 200 quizzes whose modification times run in an order of their own: the
    // i-th file written is (i * 7919) % 200 seconds old.
    constexpr size_t count = 200;
    fs::create_directories(savedDir());
    const auto now = fs::file_time_type::clock::now();
    std::vector<std::string> newestFirst(count);
    for (size_t i = 0; i < count; ++i) {
        char id[21];
        // With a 64-bit size_t the product does not overflow here, so the ids are distinct and
        // rise with i. The ages do not, so a list in order of name or of writing would fail the
        // check.
        std::snprintf(id, sizeof id, "%020zx", i * 0x9e3779b1u);
        fs::path file = savedDir() + "/" + id + ".json";
        std::ofstream(file, std::ios::binary) << R"({"title":"q)" << i << R"("})";
        // 7919 and 200 have no common factor, so each age from 0 to 199 comes up once and every
        // place of newestFirst is filled. For example, i = 1 gives 119 and i = 2 gives 38.
        size_t age = (i * 7919) % count;
        fs::last_write_time(file, now - std::chrono::seconds(age));
        newestFirst[age] = id;
    }

    int started = 0, refused = 0;
    // The system's own way to start a thread, used again below with a fixed number of readers.
    auto real = systemReaders().start;
    struct Case {
        const char* name;
        ListReaders readers;
    };
    // Each pair is a number of readers and the function that starts one. Where a start gives
    // nothing, the files must still all be listed. The last case has no function at all, so
    // listing with zero readers must not call it.
    const Case cases[] = {
        {"the program's own", systemReaders()},
        {"three threads", {3, real}},
        {"no thread can start", {3, [&](std::function<void()>) -> std::optional<std::thread> {
                                     ++refused;
                                     return std::nullopt;
                                 }}},
        {"the second of three cannot start", {3, [&](std::function<void()> work) -> std::optional<std::thread> {
                                                  if (++started == 2) return std::nullopt;
                                                  return std::thread(std::move(work));
                                              }}},
        {"none asked for", {0, nullptr}},
    };
    // Each case finds every file changed (all an hour older than for the
    // case before, in the same order), so that it reads them all.
    auto ageAll = [&](int hours) {
        for (size_t age = 0; age < newestFirst.size(); ++age) {
            fs::path file = savedDir() + "/" + newestFirst[age] + ".json";
            if (fs::exists(file)) fs::last_write_time(file, now - std::chrono::seconds(age) - std::chrono::hours(hours));
        }
    };
    int hours = 0;
    for (const auto& c : cases) {
        ageAll(++hours);
        std::vector<std::string> ids, titles;
        for (const auto& item : listSaved(c.readers)) {
            ids.push_back(item.id);
            titles.push_back(item.title);
        }
        EXPECT_EQ(ids, newestFirst) << c.name;
        std::ranges::sort(titles);
        // Sorting brings equal titles together, and unique gives the end of the list as its
        // leftover range only when no title repeats. The titles "q0" to "q199" are all different.
        EXPECT_EQ(std::ranges::unique(titles).begin(), titles.end()) << c.name << ": each quiz once";
        EXPECT_EQ(titles.size(), count) << c.name;
    }
    EXPECT_EQ(refused, 3) << "each share asked for a thread";
    // Counts requests, not running threads: the second was refused, and the third was still made.
    EXPECT_EQ(started, 3);

    // Below 64 files no thread is asked for.
    for (size_t i = 63; i < count; ++i) fs::remove(savedDir() + "/" + newestFirst[i] + ".json");
    // Makes the remaining files count as changed. Otherwise they need not be read at all, and no
    // request for a thread would prove nothing about the limit.
    ageAll(++hours);
    int asked = 0;
    auto few = listSaved({3, [&](std::function<void()>) -> std::optional<std::thread> {
                              ++asked;
                              return std::nullopt;
                          }});
    EXPECT_EQ(few.size(), 63u);
    EXPECT_EQ(asked, 0);

    if (old) ::setenv("XDG_CONFIG_HOME", old->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}
