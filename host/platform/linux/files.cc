// The platform interface on Linux: files and folders, local time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform.h"

namespace platform {
namespace {

// Carries out the file side of the platform interface with direct system calls. Functions that
// change files return a status whose error text joins the path and the system's reason, while
// readers answer with nothing, and flushing and removing report no failure at all. No state is
// shared between calls, but error texts are built from errno, so that has to happen before another
// system call overwrites it. Writing to a new file, renaming it over the old one and then flushing
// the folder makes a replacement that survives a power cut.
std::unexpected<SystemError> systemError(const std::string& path) { return systemFail(path + ": " + std::strerror(errno)); }

// A write may take fewer bytes than offered, so the loop goes on from what was taken: of 10 bytes
// with 4 written, the next call offers 6 from offset 4. A signal before any byte was written only
// repeats the call.
SystemStatus writeAll(int fd, std::string_view bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemError(path);
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

bool isFolder(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

SystemStatus makeFolders(const std::string& folder) {
    // An empty name counts as success, so a caller may pass the folder part of a bare file name.
    if (folder.empty() || isFolder(folder)) return {};
    // Each missing folder from the top down; one that appears meanwhile is fine.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        // The search starts at 1 to pass over a leading slash. "/a/b" gives "/a", then the whole
        // "/a/b" once no slash is left; a part ending in a slash, as from "a//b" or "a/b/", is
        // skipped.
        std::string part = folder.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0755) != 0) {
            if (errno != EEXIST) return systemError(part);
            if (!isFolder(part)) {
                // The failed mkdir left EEXIST, which would hide the real obstacle: something
                // other than a folder has this name.
                errno = ENOTDIR;
                return systemError(part);
            }
        }
        if (end == std::string::npos) return {};
    }
}

// O_EXCL makes this fail when the name exists, even as a dangling link, so of two callers choosing
// one name only one succeeds. The bytes are synced before success is reported; after a failure the
// file stays, perhaps incomplete.
SystemStatus writeNewFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return systemError(path);
    SystemStatus wrote = writeAll(fd, bytes, path);
    if (wrote && ::fsync(fd) != 0) wrote = systemError(path);
    // The descriptor is closed in every case, but an earlier error is kept, since it names the
    // first cause.
    if (::close(fd) != 0 && wrote) wrote = systemError(path);
    return wrote;
}

// Empties an existing file before writing and does not sync it. O_NOFOLLOW refuses a path whose
// last part is a symbolic link.
SystemStatus writeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return systemError(path);
    SystemStatus wrote = writeAll(fd, bytes, path);
    if (::close(fd) != 0 && wrote) wrote = systemError(path);
    return wrote;
}

SystemStatus renameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return systemError(to);
    return {};
}

void flushFolder(const std::string& folder) {
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

// Uses lstat, so a link pointing nowhere still counts as taken.
bool pathTaken(const std::string& path) {
    // Nothing there, or the folder cannot be asked at all (then a write
    // reports the failure): not taken.
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

std::optional<FileContents> readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    FileContents file;
    struct stat st{};
    bool ok = true;
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) ok = false;
        file.modified = FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    // Read straight into the text, growing it when the file grew meanwhile.
    size_t size = 0;
    // The extra byte leaves room for the read that finds the end: a 10-byte file gets 11 bytes,
    // the first read fills 10 and the second returns 0 without growing the buffer. Files that
    // report size 0, as those in /proc do, start with 4096.
    file.bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
    while (ok) {
        if (size == file.bytes.size()) file.bytes.resize(file.bytes.size() * 2);
        ssize_t n = ::read(fd, file.bytes.data() + size, file.bytes.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    file.bytes.resize(size);
    return file;
}

std::optional<std::uint64_t> fileSize(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// Unlike fileSize, this refuses folders. Links are followed, so the values describe the target.
std::optional<FileInfo> fileInfo(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return FileInfo{static_cast<std::uint64_t>(st.st_size), FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec},
                    static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<LocalTime> localTime(std::int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local{};
    if (!::localtime_r(&t, &local)) return std::nullopt;
    // The C library counts years from 1900 and months from 0: in UTC, second 0 arrives as year 70,
    // month 0 and leaves as 1970, 1.
    return LocalTime{{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec},
                     local.tm_gmtoff};
}

}  // namespace platform
