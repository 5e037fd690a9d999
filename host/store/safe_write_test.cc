// Safe and direct writing with names in Hebrew, as every system must keep
// it (folders_test.cc holds the rest, in Linux's terms).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folders.h"
#include "platform.h"
#include "temp_folder.h"

namespace {

using testutil::TempFolder;

// Hebrew names, written with escapes: "quizzes", "quiz".
const std::string quizzes = "\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd";
const std::string quiz = "\u05d7\u05d9\u05d3\u05d5\u05df";

std::string contentsOf(const std::string& path) {
    auto file = platform::readFile(path);
    return file ? file->bytes : std::string();
}

}  // namespace

TEST(WriteFileSafe, WritesHebrewNamesIntoFoldersItMakes) {
    TempFolder dir("safe_write_test");
    const std::string path = dir / (quizzes + "/" + quiz + "/" + quiz + ".json");
    ASSERT_TRUE(writeFileSafe(path, "first"));
    ASSERT_TRUE(writeFileSafe(path, "second"));
    EXPECT_EQ(contentsOf(path), "second");
    EXPECT_EQ(platform::listFolder(dir / (quizzes + "/" + quiz)), std::vector<std::string>{quiz + ".json"})
        << "no temporary file is left";
}

TEST(FreePath, NumbersHebrewNames) {
    TempFolder dir("safe_write_test");
    EXPECT_EQ(freePath(dir.path(), quiz, ".quiz"), dir / (quiz + ".quiz"));
    ASSERT_TRUE(writeFileDirect(dir / (quiz + ".quiz"), "x"));
    EXPECT_EQ(freePath(dir.path(), quiz, ".quiz"), dir / (quiz + " (2).quiz"));
    ASSERT_TRUE(writeFileDirect(dir / (quiz + " (2).quiz"), "x"));
    EXPECT_EQ(freePath(dir.path(), quiz, ".quiz"), dir / (quiz + " (3).quiz"));
}
