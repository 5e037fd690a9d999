// The platform interface on Windows: folders from the environment and the
// shell, Edge in its three places, programs started from argument lists,
// rundll32 and explorer, the message box, random bytes. user32, shell32 and
// ole32 are bound by name when first needed: most runs never load them.
#include <windows.h>

#include <bcrypt.h>
#include <malloc.h>
#include <objbase.h>
#include <winsock2.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "platform.h"
#include "win.h"

namespace platform {
namespace {

// FOLDERID_Documents, {FDD39AD0-238F-46AF-ADB4-6C85480369C7}.
constexpr GUID documentsFolder = {0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};

using GetKnownFolderPath = HRESULT(WINAPI*)(const GUID&, DWORD, HANDLE, PWSTR*);
using FreeTaskMemory = void(WINAPI*)(void*);
using InitializeCOM = HRESULT(WINAPI*)(void*, DWORD);
using ShowMessage = int(WINAPI*)(HWND, const wchar_t*, const wchar_t*, UINT);
using Execute = HINSTANCE(WINAPI*)(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int);

bool exists(const std::string& path) { return ::GetFileAttributesW(win::widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Starts argv; `hidden` hides its window (and gives a console program none).
bool spawn(const std::vector<std::string>& argv, DWORD flags, bool hidden, PROCESS_INFORMATION& started) {
    if (argv.empty()) return false;
    std::wstring line = win::commandLine(argv);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
        flags |= CREATE_NO_WINDOW;
    }
    // Nothing of this process is handed down: above all not the listening
    // socket, which would keep the port taken after this process ends.
    return ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &started);
}

void startHidden(const std::vector<std::string>& argv) {
    PROCESS_INFORMATION started{};
    if (!spawn(argv, 0, true, started)) return;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
}

// The shell's own open, on a thread of its own (shell extensions may take
// their time and want COM in a single-threaded apartment).
void shellOpen(std::wstring target) {
    try {
        std::thread([target = std::move(target)] {
            static const auto execute = win::bind<Execute>(L"shell32.dll", "ShellExecuteW");
            static const auto initialize = win::bind<InitializeCOM>(L"ole32.dll", "CoInitializeEx");
            if (!execute) return;
            if (initialize) initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
            execute(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        }).detach();
    } catch (const std::system_error&) {
        // No thread for the shell: opening is a convenience, and is left out.
    }
}

}  // namespace

std::string env(const char* name) {
    std::wstring key = win::wide(name);
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        DWORD n = ::GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            return win::utf8(value);
        }
        value.resize(n);  // the size it needs, its terminating zero included
    }
}

std::string homeDir() { return env("USERPROFILE"); }

std::string tempDir() {
    wchar_t buffer[MAX_PATH + 2];
    DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return "C:\\Windows\\Temp";
    std::wstring path(buffer, n);
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return win::utf8(path);
}

std::string roamingDataDir() { return env("APPDATA"); }
std::string localDataDir() { return env("LOCALAPPDATA"); }

std::string documentsDir() {
    static const auto knownFolder = win::bind<GetKnownFolderPath>(L"shell32.dll", "SHGetKnownFolderPath");
    static const auto freeMemory = win::bind<FreeTaskMemory>(L"ole32.dll", "CoTaskMemFree");
    if (!knownFolder) return {};
    PWSTR path = nullptr;
    HRESULT result = knownFolder(documentsFolder, 0, nullptr, &path);
    std::string found = result == S_OK && path ? win::utf8(path) : std::string();
    // The shell's memory is freed whatever the answer.
    if (path && freeMemory) freeMemory(path);
    return found;
}

std::string edgePath() {
    for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles", "LocalAppData"}) {
        std::string base = env(variable);
        if (base.empty()) continue;
        std::string path = base + "\\Microsoft\\Edge\\Application\\msedge.exe";
        if (exists(path)) return path;
    }
    return {};
}

bool startProgram(const std::vector<std::string>& argv) {
    PROCESS_INFORMATION started{};
    if (!spawn(argv, 0, false, started)) return false;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

bool runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    // The program and everything it starts share a job that ends them all
    // when the limit passes, and whatever is left when the handle closes.
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    PROCESS_INFORMATION started{};
    if (!spawn(argv, CREATE_SUSPENDED, true, started)) {
        if (job) ::CloseHandle(job);
        return false;
    }
    bool inJob = job && ::AssignProcessToJobObject(job, started.hProcess);
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    auto ms = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INFINITE - 1);
    if (::WaitForSingleObject(started.hProcess, static_cast<DWORD>(ms)) == WAIT_TIMEOUT) {
        if (inJob) ::TerminateJobObject(job, 1);
        else ::TerminateProcess(started.hProcess, 1);
        ::WaitForSingleObject(started.hProcess, 5000);
    }
    ::CloseHandle(started.hProcess);
    if (job) ::CloseHandle(job);
    return true;
}

void openWithDefault(const std::string& pathOrAddress) {
    bool address = pathOrAddress.find("://") != std::string::npos;
    std::string target = address ? pathOrAddress : win::backslashed(pathOrAddress);
    // url.dll takes its argument in the ANSI code page: a name that does not
    // survive it (Hebrew on a system whose code page has none) goes to the
    // shell directly, as UTF-16.
    std::wstring wideTarget = win::wide(target);
    if (win::fitsCodePage(wideTarget)) startHidden({"rundll32.exe", "url.dll,FileProtocolHandler", target});
    else shellOpen(std::move(wideTarget));
}

void showInFolder(const std::string& filePath) { startProgram({"explorer.exe", "/select,", win::backslashed(filePath)}); }

void messageBox(std::string_view caption, std::string_view text) {
    static const auto show = win::bind<ShowMessage>(L"user32.dll", "MessageBoxW");
    if (!show) return;
    show(nullptr, win::wide(text).c_str(), win::wide(caption).c_str(),
         MB_OK | MB_ICONINFORMATION | MB_RIGHT | MB_RTLREADING);
}

void randomBytes(std::span<std::uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        ULONG n = static_cast<ULONG>(std::min<size_t>(out.size() - done, 1u << 20));
        if (BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out.data() + done, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) done += n;
    }
}

std::optional<std::array<std::uint8_t, 32>> sha256(std::string_view bytes) {
    // The provider is opened once and shared: its handle serves any thread.
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) opened = nullptr;
        return opened;
    }();
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!provider || !BCRYPT_SUCCESS(::BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) return std::nullopt;
    bool done = true;
    for (size_t at = 0; at < bytes.size() && done;) {
        ULONG n = static_cast<ULONG>(std::min<size_t>(bytes.size() - at, 1u << 30));
        auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + at));
        done = BCRYPT_SUCCESS(::BCryptHashData(hash, input, n, 0));
        at += n;
    }
    std::array<std::uint8_t, 32> digest{};
    done = done && BCRYPT_SUCCESS(::BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
    ::BCryptDestroyHash(hash);
    if (!done) return std::nullopt;
    return digest;
}

std::vector<std::string> arguments(int, char**) {
    // The C runtime's narrow arguments are in the ANSI code page: a Hebrew
    // file name would reach them as question marks.
    return win::arguments(::GetCommandLineW());
}

void prepareProcess() {
    // No system dialog about a drive that is not ready: the process has no
    // window for one to belong to.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    WSADATA sockets;
    ::WSAStartup(MAKEWORD(2, 2), &sockets);
}

void releaseFreeMemory() {
    ::_heapmin();  // the C runtime's heap gives back what it holds free
}

}  // namespace platform
