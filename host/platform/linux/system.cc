// The platform interface on Linux: XDG folders, a browser found on PATH (or
// named by ZELFIRA_BROWSER), programs started without a shell, xdg-open.
#include <fcntl.h>
#include <malloc.h>
#include <nettle/sha2.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

bool isExecutable(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string onPath(std::string_view name) {
    std::string path = env("PATH");
    size_t start = 0;
    while (start <= path.size()) {
        size_t colon = path.find(':', start);
        std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + std::string(name);
            if (isExecutable(candidate)) return candidate;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else the
// fallback under the home folder.
std::string xdgDir(const char* variable, const char* underHome) {
    std::string value = env(variable);
    if (!value.empty() && value.front() == '/') return value;
    std::string home = homeDir();
    return home.empty() ? std::string() : home + "/" + underHome;
}

// Starts argv with standard streams on /dev/null. `ownGroup` puts the program
// in a process group of its own, so that it and its children can be killed.
pid_t spawn(const std::vector<std::string>& argv, bool ownGroup) {
    if (argv.empty()) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attr, 0);
    } else {
        flags |= POSIX_SPAWN_SETSID;  // independent of this process and its terminal
    }
    posix_spawnattr_setflags(&attr, flags);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

}  // namespace

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDir() { return env("HOME"); }

std::string tempDir() {
    std::string t = env("TMPDIR");
    return t.empty() ? "/tmp" : t;
}

std::string roamingDataDir() { return xdgDir("XDG_CONFIG_HOME", ".config"); }
std::string localDataDir() { return xdgDir("XDG_CACHE_HOME", ".cache"); }

std::string documentsDir() {
    std::string home = homeDir();
    std::string dirs = xdgDir("XDG_CONFIG_HOME", ".config");
    auto file = readFile(dirs + "/user-dirs.dirs");
    // The file is read as the shell would: the last setting counts. A folder
    // set to the home folder itself means none.
    std::string found;
    std::string_view rest = file ? std::string_view(file->bytes) : std::string_view();
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        if (line.rfind(key, 0) != 0 || line.size() <= key.size() || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        found = !value.empty() && value.front() == '/' && value != home && value != home + "/" ? value : "";
    }
    return found;
}

std::string edgePath() {
    if (const char* chosen = std::getenv("ZELFIRA_BROWSER"); chosen && *chosen) {
        std::error_code ec;
        return fs::exists(chosen, ec) ? std::string(chosen) : std::string();
    }
    for (const char* name : {"microsoft-edge", "chromium", "google-chrome"}) {
        std::string found = onPath(name);
        if (!found.empty()) return found;
    }
    return {};
}

bool startProgram(const std::vector<std::string>& argv) {
    pid_t pid = spawn(argv, false);
    if (pid < 0) return false;
    try {
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();  // reap it when it ends
    } catch (const std::system_error&) {
        // No thread to reap it: it stays a zombie until this process ends.
    }
    return true;
}

bool runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    pid_t pid = spawn(argv, true);
    if (pid < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void openWithDefault(const std::string& pathOrAddress) { startProgram({"xdg-open", pathOrAddress}); }

void showInFolder(const std::string& filePath) {
    openWithDefault(fs::path(filePath).parent_path().string());
}

void messageBox(std::string_view caption, std::string_view text) {
    std::string zenity = onPath("zenity");
    if (!zenity.empty()) {
        std::string markupSafe;  // zenity reads its text as markup
        for (char c : text) {
            if (c == '&') markupSafe += "&amp;";
            else if (c == '<') markupSafe += "&lt;";
            else if (c == '>') markupSafe += "&gt;";
            else markupSafe += c;
        }
        runProgram({zenity, "--info", "--no-wrap", "--title=" + std::string(caption), "--text=" + markupSafe},
                   std::chrono::hours(24));
        return;
    }
    std::string kdialog = onPath("kdialog");
    if (!kdialog.empty()) {
        runProgram({kdialog, "--title", std::string(caption), "--msgbox", std::string(text)}, std::chrono::hours(24));
        return;
    }
    std::string line = std::string(caption) + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void randomBytes(std::span<std::uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n > 0) done += static_cast<size_t>(n);
    }
}

std::optional<std::array<std::uint8_t, 32>> sha256(std::string_view bytes) {
    static_assert(SHA256_DIGEST_SIZE == 32);
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, 32> digest;
    sha256_digest(&context, digest.size(), digest.data());
    return digest;
}

std::vector<std::string> arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void prepareProcess() {
    ::signal(SIGPIPE, SIG_IGN);  // a window that goes away mid-answer is no reason to end
}

void releaseFreeMemory() {
    ::malloc_trim(0);  // every arena, also the free pages between chunks in use
}

}  // namespace platform
