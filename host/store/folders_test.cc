/*
 * Tests file names made from titles, the choice of a free path, and whole-file writes, the last
 * two on real temporary folders. The write tests look at contents, permissions, leftover files,
 * failures and races.
 */
#include "folders.h"

#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testutil::TempFolder;

// A file that cannot be opened reads as empty text, which the racing test below takes as not
// written yet.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(SafeName, CleansTitlesIntoFileNames) {
    const std::string alef = "\u05d0";  // one Hebrew letter, two bytes
    struct Case {
        std::string title;
        std::string expected;
    };
    // In "x<>:y" the three refused characters form one run and give one blank; in "end. . ." dots
    // and blanks are stripped in turn until the "d". A hexadecimal escape takes in every
    // hexadecimal digit after it, so a letter from a to f straight after \x1f would change the
    // character being tested.
    std::vector<Case> cases = {
        {"", "Zelfira"},
        {" \t\u00a0 ", "Zelfira"},
        {"a/b\\c", "a b c"},
        {"x<>:y", "x y"},
        {"q\"u|e?s*t\x01i\x1fon", "q u e s t i on"},
        {"  two   words.. ", "two words"},
        {"end. . .", "end"},
        {"...", "Zelfira"},
        {".hidden.name", ".hidden.name"},
        {"line\nbreak\u2003wide", "line break wide"},
        {repeat(alef, 70), repeat(alef, 60)},
        // The cut comes after the trimming: a blank in 60th place stays.
        {repeat("b", 59) + " tail", repeat("b", 59) + " "},
    };
    for (const auto& c : cases) EXPECT_EQ(safeName(c.title, "Zelfira"), c.expected) << c.title;
    // The limit counts code points, not bytes: 60 letters of two bytes each make 120.
    EXPECT_EQ(safeName(repeat(alef, 70), "Zelfira").size(), 120u);
}

TEST(FreePath, TakesTheFirstNameNotTaken) {
    TempFolder dir("folders_test");
    EXPECT_EQ(freePath(dir.path(), "a", ".pdf"), dir / "a.pdf");
    touch(dir / "a (2).pdf");
    EXPECT_EQ(freePath(dir.path(), "a", ".pdf"), dir / "a.pdf") << "a gap at the first name is taken";
    touch(dir / "a.pdf");
    // The plain name and "(2)" are both taken by now, so the search goes on to "(3)".
    EXPECT_EQ(freePath(dir.path(), "a", ".pdf"), dir / "a (3).pdf");
    fs::create_directory(dir / "a (3).pdf");
    EXPECT_EQ(freePath(dir.path(), "a", ".pdf"), dir / "a (4).pdf") << "a folder takes the name too";
    // A dangling link is something that exists at the name.
    fs::create_symlink(dir / "nowhere", dir / "a (4).pdf");
    // The link's target does not exist, so a check that followed links would wrongly call this
    // name free.
    EXPECT_EQ(freePath(dir.path(), "a", ".pdf"), dir / "a (5).pdf");
}

TEST(WriteFileSafe, ReplacesWholeFilesAndLeavesNoTemporaryFile) {
    TempFolder dir("folders_test");
    // A desktop's usual mask, which lets the group write: what this program
    // makes is still writable by the owner alone.
    mode_t mask = ::umask(002);
    std::string path = dir / "deep/er/prefs.json";
    // Neither folder of the path exists yet. The first text is longer than the second, so a write
    // that did not replace everything would leave a tail behind.
    ASSERT_TRUE(writeFileSafe(path, "a first, longer version"));
    ASSERT_TRUE(writeFileSafe(path, "second"));
    EXPECT_EQ(readAll(path), "second");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "deep/er")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
    ::umask(mask);
    // Mode 0644 for the file and 0755 for the folders. Under mask 002 a file requested with 0666
    // would end up 0664, so the group's write bit has to be left out by the program itself.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    for (std::string folder : {dir / "deep", dir / "deep/er"})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec)
            << folder;
}

TEST(WriteFileSafe, GivesTheSystemsTextAndKeepsTheOldFileOnFailure) {
    TempFolder dir("folders_test");
    // A file in the way of the folder to be made.
    touch(dir / "blocker");
    // A plain file stands where the folder should be, so the write already fails at making the
    // folder, before any temporary file exists.
    auto blocked = writeFileSafe(dir / "blocker/x.json", "x");
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().detail.find("Not a directory"), std::string::npos) << blocked.error().detail;

    // A folder in place of the file: the rename fails, the folder stays, and
    // no temporary file is left behind.
    fs::create_directories(dir / "draft.json/inside");
    auto renamed = writeFileSafe(dir / "draft.json", "new");
    ASSERT_FALSE(renamed);
    EXPECT_NE(renamed.error().detail.find("draft.json"), std::string::npos) << renamed.error().detail;
    EXPECT_TRUE(fs::is_directory(dir / "draft.json/inside"));
    // Only "blocker" and "draft.json" may be there; a third entry would be a temporary file left
    // by the failed rename.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 2);
}

TEST(WriteFileSafe, WritersRacingOnOnePathLeaveOneWholeVersion) {
    TempFolder dir("folders_test");
    std::string path = dir / "saved/race.json";
    constexpr int writers = 8, rounds = 40;
    // Versions of different lengths, so that a mix of two would show.
    auto version = [](int writer, int round) {
        // The length can be worked out again from the content: writer 2 in round 5 gives 1000 +
        // 1994 + 5 = 2999 times "c", then "5".
        return std::string(static_cast<size_t>(1000 + 997 * writer + round), static_cast<char>('a' + writer)) +
               std::to_string(round);
    };
    std::atomic<int> failures = 0;
    std::atomic<bool> stop = false;
    std::atomic<int> torn = 0;
    std::thread reader([&] {
        while (!stop) {
            std::string seen = readAll(path);
            if (seen.empty()) continue;  // not written yet
            char c = seen[0];
            size_t letters = seen.find_first_not_of(c);
            int writer = c - 'a';
            // Torn means that no number follows the letters, or that their count differs from what
            // the letter and the number call for.
            if (letters == std::string::npos || letters != static_cast<size_t>(1000 + 997 * writer) +
                                                              std::stoul(seen.substr(letters)))
                ++torn;
        }
    });
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int r = 0; r < rounds; ++r)
                if (!writeFileSafe(path, version(w, r))) ++failures;
        });
    for (auto& t : threads) t.join();
    // Set only after the writers are joined, so the reader runs alongside all of them, and before
    // its own join, which would otherwise never return.
    stop = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    std::string last = readAll(path);
    bool whole = false;
    // Which write lands last is not fixed, so the final file may equal any of the 320 versions.
    for (int w = 0; w < writers; ++w)
        for (int r = 0; r < rounds; ++r) whole = whole || last == version(w, r);
    EXPECT_TRUE(whole);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "saved"), fs::directory_iterator{}), 1);
}
