// The platform interface on Windows: files and folders through the UTF-16
// calls (so that Hebrew names work whatever the system's code page), local
// time with the zone's rules of the moment asked for.
#include <algorithm>
#include <thread>

#include "platform.h"
#include "win.h"

namespace platform {
namespace {

constexpr std::int64_t unixEpochIn1601 = 11644473600;  // seconds from 1601-01-01 to 1970-01-01

// FileRenameInfoEx (Windows 10 and later), which the headers name only for
// a later target than this build's.
constexpr auto renameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

std::unexpected<SystemError> systemError(const std::string& path) { return systemFail(win::lastErrorText(path)); }

bool isFolder(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

SystemStatus writeAll(HANDLE file, std::string_view bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) return systemError(path);
        done += wrote;
    }
    return {};
}

std::int64_t ticks(FILETIME t) { return static_cast<std::int64_t>((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime); }

// Where the names of a path begin: after "C:\", or after "\\server\share\".
size_t firstName(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\") || (path.starts_with(L"\\\\") && !path.starts_with(L"\\\\?\\"))) {
        size_t server = path.starts_with(L"\\\\?\\") ? 8 : 2;
        size_t share = path.find(L'\\', server);
        size_t end = share == std::wstring::npos ? std::wstring::npos : path.find(L'\\', share + 1);
        return end == std::wstring::npos ? path.size() : end + 1;
    }
    size_t drive = path.starts_with(L"\\\\?\\") ? 4 : 0;
    if (path.size() > drive + 1 && path[drive + 1] == L':') return std::min(path.size(), drive + 3);
    return 0;
}

}  // namespace

SystemStatus makeFolders(const std::string& folder) {
    std::wstring path = win::widePath(folder);
    if (path.empty() || isFolder(path)) return {};
    // Each missing folder from the top down; one that appears meanwhile is fine.
    for (size_t end = path.find(L'\\', firstName(path));; end = path.find(L'\\', end + 1)) {
        std::wstring part = path.substr(0, end);
        if (!part.empty() && part.back() != L'\\' && !isFolder(part) && !::CreateDirectoryW(part.c_str(), nullptr)) {
            DWORD code = ::GetLastError();
            if (code != ERROR_ALREADY_EXISTS || !isFolder(part)) {
                ::SetLastError(code == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : code);
                return systemError(win::utf8(part));
            }
        }
        if (end == std::wstring::npos) return {};
    }
}

SystemStatus writeNewFile(const std::string& path, std::string_view bytes) {
    HANDLE file = ::CreateFileW(win::widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE) return systemError(path);
    SystemStatus wrote = writeAll(file, bytes, path);
    if (wrote && !::FlushFileBuffers(file)) wrote = systemError(path);
    if (!::CloseHandle(file) && wrote) wrote = systemError(path);
    return wrote;
}

SystemStatus writeFile(const std::string& path, std::string_view bytes) {
    // Opened as it stands, never through a link: a link in the file's place
    // is refused before anything is changed.
    HANDLE file = ::CreateFileW(win::widePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return systemError(path);
    BY_HANDLE_FILE_INFORMATION info{};
    SystemStatus wrote;
    if (!::GetFileInformationByHandle(file, &info)) {
        wrote = systemError(path);
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        ::SetLastError(ERROR_CANT_ACCESS_FILE);
        wrote = systemError(path);
    } else if (!::SetEndOfFile(file)) {
        wrote = systemError(path);
    } else {
        wrote = writeAll(file, bytes, path);
    }
    if (!::CloseHandle(file) && wrote) wrote = systemError(path);
    return wrote;
}

SystemStatus renameFile(const std::string& from, const std::string& to) {
    std::wstring source = win::widePath(from), target = win::widePath(to);
    // Where the system can (Windows 10 and later, on NTFS), the rename works
    // as on Linux: the file it replaces may be open for reading, and the
    // reader keeps the old version.
    if (HANDLE file = ::CreateFileW(source.c_str(), DELETE | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        file != INVALID_HANDLE_VALUE) {
        std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
        rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
        std::copy(target.begin(), target.end(), rename->FileName);
        bool renamed = ::SetFileInformationByHandle(file, renameInfoEx, rename, static_cast<DWORD>(buffer.size()));
        DWORD code = ::GetLastError();
        if (renamed) ::FlushFileBuffers(file);
        ::CloseHandle(file);
        if (renamed) return {};
        if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED && code != ERROR_INVALID_FUNCTION) {
            ::SetLastError(code);
            return systemError(to);
        }
    }
    // Elsewhere (older systems, other file systems, Wine) the replace fails
    // while a reader has the old file open (another request, a virus
    // scanner): it is tried again for a while before giving up.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        DWORD code = ::GetLastError();
        if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 200 || isFolder(target)) {
            ::SetLastError(code);
            return systemError(to);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The rename was flushed with the file.
void flushFolder(const std::string&) {}

void removeFile(const std::string& path) { ::DeleteFileW(win::widePath(path).c_str()); }

bool pathTaken(const std::string& path) {
    // The name itself, not what a link leads to.
    return ::GetFileAttributesW(win::widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(win::widePath(folder + "/*").c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(win::utf8(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::optional<FileContents> readFile(const std::string& path) {
    // Others may read, write, rename or replace it meanwhile: a library file
    // is replaced by a rename while it is being listed.
    HANDLE file = ::CreateFileW(win::widePath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;  // a folder, too
    FileContents contents;
    BY_HANDLE_FILE_INFORMATION info{};
    size_t expected = 4096;
    if (::GetFileInformationByHandle(file, &info)) {
        std::int64_t since1601 = ticks(info.ftLastWriteTime);
        contents.modified = FileTime{since1601 / 10000000 - unixEpochIn1601, static_cast<long>(since1601 % 10000000) * 100};
        expected = static_cast<size_t>((ULONGLONG(info.nFileSizeHigh) << 32) | info.nFileSizeLow) + 1;
    }
    // Read straight into the text, growing it when the file grew meanwhile.
    size_t size = 0;
    bool ok = true;
    contents.bytes.resize(expected);
    for (;;) {
        if (size == contents.bytes.size()) contents.bytes.resize(contents.bytes.size() * 2);
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(contents.bytes.size() - size, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file, contents.bytes.data() + size, chunk, &got, nullptr)) ok = false;
        if (!ok || got == 0) break;
        size += got;
    }
    ::CloseHandle(file);
    if (!ok) return std::nullopt;
    contents.bytes.resize(size);
    return contents;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(win::widePath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<FileInfo> fileInfo(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(win::widePath(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    std::int64_t since1601 = ticks(data.ftLastWriteTime);
    return FileInfo{(std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                    FileTime{since1601 / 10000000 - unixEpochIn1601, static_cast<long>(since1601 % 10000000) * 100}, 0};
}

std::optional<LocalTime> localTime(std::int64_t seconds) {
    if (seconds < -unixEpochIn1601 || seconds > 900000000000) return std::nullopt;
    ULONGLONG since1601 = ULONGLONG(seconds + unixEpochIn1601) * 10000000;
    FILETIME moment{static_cast<DWORD>(since1601), static_cast<DWORD>(since1601 >> 32)};
    SYSTEMTIME utc, local;
    FILETIME localMoment;
    if (!::FileTimeToSystemTime(&moment, &utc)) return std::nullopt;
    // The zone's rules of that year, daylight saving time included (Wine has
    // no SystemTimeToTzSpecificLocalTimeEx, which would do this in one call).
    DYNAMIC_TIME_ZONE_INFORMATION dynamic{};
    TIME_ZONE_INFORMATION zone{};
    bool ofYear = ::GetDynamicTimeZoneInformation(&dynamic) != TIME_ZONE_ID_INVALID &&
                  ::GetTimeZoneInformationForYear(utc.wYear, &dynamic, &zone);
    if (!::SystemTimeToTzSpecificLocalTime(ofYear ? &zone : nullptr, &utc, &local) ||
        !::SystemTimeToFileTime(&local, &localMoment))
        return std::nullopt;
    long offset = static_cast<long>((ticks(localMoment) - static_cast<std::int64_t>(since1601)) / 10000000);
    return LocalTime{{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond}, offset};
}

}  // namespace platform
