// Files on Windows: names reach the disk as the UTF-16 of their text, and a
// rename over a file that is being read waits for the reader.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform.h"
#include "temp_folder.h"
#include "win.h"

namespace {

using testutil::TempFolder;
using platform::win::wide;

const std::string quizName = "\u05d7\u05d9\u05d3\u05d5\u05df";  // "quiz"

}  // namespace

TEST(Files, NamesOnDiskAreTheUTF16OfTheirText) {
    TempFolder dir("files_test");
    ASSERT_TRUE(platform::writeNewFile(dir / (quizName + ".quiz"), "x"));
    // Asked for with the UTF-16 name, as another program would.
    std::wstring name = wide(dir.path()) + L"\\\x05d7\x05d9\x05d3\x05d5\x05df.quiz";
    EXPECT_NE(::GetFileAttributesW(name.c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((wide(dir.path()) + L"\\*.quiz").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), L"\x05d7\x05d9\x05d3\x05d5\x05df.quiz");
    ::FindClose(search);
}

TEST(Files, RenameWaitsForAReaderToLetGo) {
    TempFolder dir("files_test");
    ASSERT_TRUE(platform::writeNewFile(dir / "draft.json", "old"));
    ASSERT_TRUE(platform::writeNewFile(dir / "draft.json.tmp", "new"));
    // Opened as readFile opens it; while a reader holds it, Windows refuses
    // to replace it, so the rename tries again until the reader is done.
    HANDLE reader = ::CreateFileW(platform::win::widePath(dir / "draft.json").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    std::thread letGo([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::CloseHandle(reader);
    });
    auto renamed = platform::renameFile(dir / "draft.json.tmp", dir / "draft.json");
    letGo.join();
    ASSERT_TRUE(renamed) << renamed.error().detail;
    EXPECT_EQ(platform::readFile(dir / "draft.json")->bytes, "new");
    EXPECT_FALSE(platform::pathTaken(dir / "draft.json.tmp"));
}
