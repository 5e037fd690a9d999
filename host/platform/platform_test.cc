// The platform interface as every system must keep it: files and folders
// with Hebrew names, the listing of a folder, random bytes, SHA-256, local time.
#include "platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "temp_folder.h"

namespace {

using testutil::TempFolder;

// Hebrew names, written with escapes: "quizzes", "quiz".
const std::string quizzes = "\u05d7\u05d9\u05d3\u05d5\u05e0\u05d9\u05dd";
const std::string quiz = "\u05d7\u05d9\u05d3\u05d5\u05df";

std::string contentsOf(const std::string& path) {
    auto file = platform::readFile(path);
    return file ? file->bytes : "<none>";
}

std::string sha256Hex(std::string_view bytes) {
    auto digest = platform::sha256(bytes);
    if (!digest) return "<failed>";
    std::string hex;
    for (std::uint8_t byte : *digest) {
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}

}  // namespace

// The known answers of FIPS 180-4's examples, and the lengths around a
// block's edges.
TEST(SHA256, KnownDigests) {
    struct Case {
        std::string text;
        std::string digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) EXPECT_EQ(sha256Hex(c.text), c.digest) << c.text.size() << " bytes";
    std::set<std::string> seen;
    for (std::size_t n = 50; n < 140; ++n) EXPECT_TRUE(seen.insert(sha256Hex(std::string(n, 'x'))).second) << n;
}

TEST(Files, WriteReadRenameAndListWithHebrewNames) {
    TempFolder dir("platform_test");
    const std::string folder = dir / (quizzes + "/" + quiz + " 2");
    ASSERT_TRUE(platform::makeFolders(folder));
    ASSERT_TRUE(platform::makeFolders(folder)) << "an existing folder is no failure";

    const std::string first = folder + "/" + quiz + ".quiz";
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(5);
    ASSERT_TRUE(platform::writeNewFile(first, "one"));
    EXPECT_FALSE(platform::writeNewFile(first, "two")) << "a file that exists is not written anew";
    auto file = platform::readFile(first);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->bytes, "one");
    ASSERT_TRUE(file->modified);
    auto modified = std::chrono::system_clock::time_point(std::chrono::seconds(file->modified->seconds));
    EXPECT_GT(modified, before);
    EXPECT_LT(modified, std::chrono::system_clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(platform::fileSize(first), 3u);
    auto info = platform::fileInfo(first);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 3u);
    EXPECT_EQ(info->modified.seconds, file->modified->seconds);
    EXPECT_EQ(info->modified.nanos, file->modified->nanos);

    ASSERT_TRUE(platform::writeFile(first, "a longer text"));
    ASSERT_TRUE(platform::writeFile(first, "short"));
    EXPECT_EQ(contentsOf(first), "short") << "writeFile replaces the whole file";

    const std::string second = folder + "/" + quiz + " (2).quiz";
    ASSERT_TRUE(platform::writeNewFile(second, "other"));
    ASSERT_TRUE(platform::renameFile(second, first)) << "a rename replaces the file of that name";
    EXPECT_EQ(contentsOf(first), "other");
    EXPECT_FALSE(platform::pathTaken(second));
    EXPECT_TRUE(platform::pathTaken(first));
    EXPECT_TRUE(platform::pathTaken(folder));

    ASSERT_TRUE(platform::writeNewFile(folder + "/" + quiz + ".json", "{}"));
    auto names = platform::listFolder(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{quiz + ".json", quiz + ".quiz"}));
    EXPECT_EQ(platform::listFolder(dir / quizzes), std::vector<std::string>{quiz + " 2"}) << "folders are listed too";
    EXPECT_TRUE(platform::listFolder(dir / "missing").empty());

    platform::removeFile(first);
    platform::removeFile(first);  // a missing file is no failure
    EXPECT_FALSE(platform::pathTaken(first));
    EXPECT_FALSE(platform::readFile(first));
    EXPECT_FALSE(platform::fileSize(first));
    EXPECT_FALSE(platform::fileInfo(first));
    EXPECT_FALSE(platform::readFile(folder)) << "a folder is not a file";
    EXPECT_FALSE(platform::fileInfo(folder)) << "a folder is not a file";
}

TEST(Files, FailuresCarryThePath) {
    TempFolder dir("platform_test");
    ASSERT_TRUE(platform::writeNewFile(dir / quiz, "x"));
    // A file where a folder should be made.
    auto made = platform::makeFolders(dir / (quiz + "/inside"));
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().detail.find(quiz), std::string::npos) << made.error().detail;
    auto wrote = platform::writeNewFile(dir / "missing/x.json", "x");
    ASSERT_FALSE(wrote);
    EXPECT_NE(wrote.error().detail.find("x.json"), std::string::npos) << wrote.error().detail;
    // A rename onto a folder fails and leaves both as they were.
    ASSERT_TRUE(platform::makeFolders(dir / "folder.json"));
    auto renamed = platform::renameFile(dir / quiz, dir / "folder.json");
    ASSERT_FALSE(renamed);
    EXPECT_NE(renamed.error().detail.find("folder.json"), std::string::npos) << renamed.error().detail;
    EXPECT_EQ(contentsOf(dir / quiz), "x");
}

TEST(Files, ReadsLargeFilesWhole) {
    TempFolder dir("platform_test");
    std::string big(3 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(platform::writeNewFile(dir / "big", big));
    EXPECT_TRUE(contentsOf(dir / "big") == big);
}

TEST(RandomBytes, FillTheWholeBufferUnpredictably) {
    std::vector<std::uint8_t> a(8192), b(8192);
    platform::randomBytes(a);
    platform::randomBytes(b);
    EXPECT_NE(a, b);
    // Every byte value shows up in 8 KiB of random bytes (a chance of about
    // 256 * e^-32 that one does not), and the end is filled too.
    std::set<std::uint8_t> seen(a.begin(), a.end());
    EXPECT_EQ(seen.size(), 256u);
    EXPECT_FALSE(std::all_of(a.end() - 16, a.end(), [](std::uint8_t x) { return x == 0; }));
}

TEST(LocalTime, IsTheMomentInTheZoneWithItsOffset) {
    // Whatever the zone: the local calendar time less the offset is the moment.
    for (std::int64_t moment : {std::int64_t(0), std::int64_t(1700000000), std::int64_t(1719835200), std::int64_t(4102444800)}) {
        auto local = platform::localTime(moment);
        ASSERT_TRUE(local) << moment;
        using namespace std::chrono;
        auto days = sys_days(year_month_day(year(local->year), month(static_cast<unsigned>(local->month)),
                                            day(static_cast<unsigned>(local->day))));
        auto wall = duration_cast<seconds>(days.time_since_epoch()).count() + local->hour * 3600 + local->minute * 60 +
                    local->second;
        EXPECT_EQ(wall - local->offsetSeconds, moment);
        EXPECT_LE(std::abs(local->offsetSeconds), 14 * 3600);
    }
}

TEST(Environment, GivesEmptyForAVariableNotSet) {
    EXPECT_EQ(platform::env("ZELFIRA_NO_SUCH_VARIABLE_SET"), "");
    EXPECT_FALSE(platform::tempDir().empty());
}
