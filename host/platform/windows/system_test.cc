// The Windows side of the platform interface: folders from the environment
// and the shell, Edge in its three places, programs under a time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform.h"
#include "temp_folder.h"
#include "win.h"

namespace {

using testutil::TempFolder;
using platform::win::wide;

std::string ownPath() {
    wchar_t buffer[MAX_PATH * 4];
    DWORD n = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return platform::win::utf8(std::wstring_view(buffer, n));
}

void setEnv(const char* name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

// Sets environment variables for the life of the object and puts the earlier
// values back.
class Environment {
public:
    void set(const char* name, std::optional<std::string> value) {
        std::string old = platform::env(name);
        saved_.emplace_back(name, old.empty() ? std::nullopt : std::optional(old));
        setEnv(name, value);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) setEnv(it->first, it->second);
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

bool isFolder(const std::string& path) {
    DWORD attributes = ::GetFileAttributesW(platform::win::widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// This program started again by the tests below, as the child the variable
// names: "exit" ends at once; "sleep" never ends; "tree" starts a "sleep"
// child of its own, writes that child's process id to the file that
// ZELFIRA_TEST_PIDFILE names, and never ends.
const bool isChild = [] {
    std::string mode = platform::env("ZELFIRA_TEST_CHILD");
    if (mode.empty()) return false;
    if (mode == "exit") ::ExitProcess(0);
    if (mode == "tree") {
        setEnv("ZELFIRA_TEST_CHILD", "sleep");
        std::wstring line = platform::win::commandLine({ownPath()});
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
            (void)platform::writeNewFile(platform::env("ZELFIRA_TEST_PIDFILE"), std::to_string(child.dwProcessId));
    }
    ::Sleep(INFINITE);
    return true;
}();

}  // namespace

TEST(Folders, ComeFromTheEnvironmentAndTheShell) {
    ASSERT_FALSE(isChild);
    const std::string documents = platform::documentsDir();
    EXPECT_TRUE(isFolder(documents)) << documents;
    EXPECT_NE(documents.back(), '\\');
    EXPECT_TRUE(isFolder(platform::tempDir())) << platform::tempDir();
    EXPECT_NE(platform::tempDir().back(), '\\');
    EXPECT_TRUE(isFolder(platform::homeDir())) << platform::homeDir();

    // Values in Hebrew come through whole.
    Environment env;
    const std::string hebrew = "C:\\Users\\\u05d3\u05e0\u05d4\\AppData\\";
    env.set("APPDATA", hebrew + "Roaming");
    env.set("LOCALAPPDATA", hebrew + "Local");
    EXPECT_EQ(platform::roamingDataDir(), hebrew + "Roaming");
    EXPECT_EQ(platform::localDataDir(), hebrew + "Local");
    env.set("APPDATA", std::nullopt);
    EXPECT_EQ(platform::roamingDataDir(), "") << "the caller falls back to the temporary folder";
    // A value longer than the first guess of its size.
    const std::string longValue(5000, 'v');
    env.set("ZELFIRA_TEST_LONG", longValue);
    EXPECT_EQ(platform::env("ZELFIRA_TEST_LONG"), longValue);
}

TEST(EdgePath, LooksInItsThreePlacesInOrder) {
    TempFolder dir("system_test");
    Environment env;
    auto place = [&](const std::string& base) {
        std::string path = base + "\\Microsoft\\Edge\\Application\\msedge.exe";
        EXPECT_TRUE(platform::makeFolders(base + "/Microsoft/Edge/Application"));
        EXPECT_TRUE(platform::writeNewFile(path, "MZ"));
        return path;
    };
    env.set("ProgramFiles(x86)", dir / "x86");
    env.set("ProgramFiles", dir / "programs");
    env.set("LocalAppData", "");
    EXPECT_EQ(platform::edgePath(), "") << "no Edge in any of the three";
    env.set("LocalAppData", dir / "local");
    std::string local = place(dir / "local");
    EXPECT_EQ(platform::edgePath(), local);
    std::string programs = place(dir / "programs");
    EXPECT_EQ(platform::edgePath(), programs);
    std::string x86 = place(dir / "x86");
    EXPECT_EQ(platform::edgePath(), x86);
}

TEST(RunProgram, EndsTheProgramAndWhatItStartedWhenTheLimitPasses) {
    TempFolder dir("system_test");
    Environment env;
    env.set("ZELFIRA_TEST_CHILD", "tree");
    env.set("ZELFIRA_TEST_PIDFILE", dir / "pid");
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::runProgram({ownPath()}, std::chrono::seconds(4)));
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::seconds(4));
    EXPECT_LT(took, std::chrono::seconds(30));

    auto pid = platform::readFile(dir / "pid");
    ASSERT_TRUE(pid) << "the child started its own child";
    HANDLE grandchild = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid->bytes)));
    if (grandchild) {
        EXPECT_EQ(::WaitForSingleObject(grandchild, 10000), WAIT_OBJECT_0) << "the child's child was ended too";
        ::CloseHandle(grandchild);
    }
}

TEST(RunProgram, ReturnsWhenTheProgramEnds) {
    Environment env;
    env.set("ZELFIRA_TEST_CHILD", "exit");
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::runProgram({ownPath()}, std::chrono::seconds(120)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    env.set("ZELFIRA_TEST_CHILD", std::nullopt);
    EXPECT_FALSE(platform::runProgram({ownPath() + ".missing.exe"}, std::chrono::seconds(1)));
    EXPECT_FALSE(platform::startProgram({ownPath() + ".missing.exe"}));
    EXPECT_FALSE(platform::startProgram({}));
}
