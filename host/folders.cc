/*
 * Finds the program's folders, makes names for files and writes them with POSIX calls. safeName
 * turns free text into a file name and freePath looks for a path that is not taken yet.
 * writeFileSafe replaces a file as a whole through a temporary one, while writeFileDirect writes
 * in place; both send their bytes through writeAll. Failures come back as a Status with the path
 * and the system's error text.
 */
#include "folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "identity.h"
#include "ids.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

// Reads errno, so call it right after the failing call, before another one can change it.
std::string osError(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string orTemp(std::string base) {
    if (base.empty()) base = platform::tempDir();
    return base + "/" + std::string(identity::appId);
}

// A folder that exists already is no error, and the error_code form reports failures without
// throwing.
Status makeParents(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(folder + ": " + ec.message());
    return {};
}

// write may take fewer bytes than offered: if it takes 6 of 10, the next pass offers the remaining
// 4. A call interrupted by a signal is repeated.
Status writeAll(int fd, std::string_view bytes, const std::string& path) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(osError(path));
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

// One code point of UTF-8 text: its value (or the lone byte when the text is
// not valid there) and its length in bytes.
std::pair<char32_t, size_t> decodeAt(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte tells the length; 0 marks a continuation byte that stands without one.
    size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    if (n <= 1 || i + n > s.size()) return {c, 1};
    // Keeps the payload bits of the lead byte: five, four or three for lengths 2, 3 and 4. For E2
    // 82 AC that is 2, then 0x82, then 0x20AC.
    char32_t cp = c & (0x3f >> (n - 1));
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xc0) != 0x80) return {c, 1};
        cp = (cp << 6) | (b(i + k) & 0x3f);
    }
    return {cp, n};
}

bool isUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

bool refusedInNames(char32_t c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|' ||
           c == '?' || c == '*';
}

}  // namespace

std::string configDir() { return orTemp(platform::roamingDataDir()); }
std::string savedDir() { return configDir() + "/saved"; }
std::string localDir() { return orTemp(platform::localDataDir()); }

std::string documentsDir() {
    std::string docs = platform::documentsDir();
    return docs.empty() ? platform::homeDir() + "/Documents" : docs;
}

// A folder that cannot be created is not reported here; the path comes back either way.
std::string outputDir() {
    std::string dir = documentsDir() + "/" + std::string(identity::outputFolderName);
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

// The temporary file lies in the target's own folder, so the rename stays within one file system
// and swaps the file in one step. Readers see the old contents or the new, not a mixture.
Status writeFileSafe(const std::string& path, std::string_view bytes) {
    std::string folder = fs::path(path).parent_path().string();
    if (auto made = makeParents(folder); !made) return made;
    std::string temp = path + "." + newID().substr(0, 12) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail(osError(temp));
    Status wrote = writeAll(fd, bytes, temp);
    // Flushed before the rename, so that the final name does not point to data still waiting to be
    // written. The first error is kept, and close runs in either case.
    if (wrote && ::fsync(fd) != 0) wrote = fail(osError(temp));
    if (::close(fd) != 0 && wrote) wrote = fail(osError(temp));
    if (!wrote) {
        ::unlink(temp.c_str());
        return wrote;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // The message is built before unlink, which could overwrite errno.
        Status failed = fail(osError(path));
        ::unlink(temp.c_str());
        return failed;
    }
    // Syncing the folder makes the rename itself durable. The result is not checked, as the file
    // already has its final name.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

// The old contents are gone once open succeeds, so a failed write leaves a partial file.
// O_NOFOLLOW makes open fail when the last part of the path is a symbolic link.
Status writeFileDirect(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail(osError(path));
    Status wrote = writeAll(fd, bytes, path);
    if (::close(fd) != 0 && wrote) wrote = fail(osError(path));
    return wrote;
}

std::string safeName(std::string_view name, std::string_view fallback) {
    // Steps 1-3: refused runs become one blank; white space is trimmed and
    // every run of it becomes one blank.
    std::string words;
    bool pendingBlank = false;
    for (size_t i = 0; i < name.size();) {
        auto [cp, n] = decodeAt(name, i);
        if (refusedInNames(cp) || isUnicodeSpace(cp)) {
            pendingBlank = true;
        } else {
            // The blank is written only when another kept character follows, so none appears at
            // the start.
            if (pendingBlank && !words.empty()) words += ' ';
            pendingBlank = false;
            words.append(name, i, n);
        }
        i += n;
    }
    // Step 4: dots and blanks at the end.
    while (!words.empty() && (words.back() == '.' || words.back() == ' ')) words.pop_back();
    // Step 5: at most 60 code points.
    size_t count = 0, i = 0;
    // Counts code points and not bytes: 60 Hebrew letters keep all their 120 bytes, and no valid
    // character is cut in half.
    while (i < words.size() && count < 60) {
        i += decodeAt(words, i).second;
        ++count;
    }
    words.resize(i);
    return words.empty() ? std::string(fallback) : words;
}

std::string freePath(const std::string& folder, std::string_view base, std::string_view ext) {
    std::string candidate = folder + "/" + std::string(base) + std::string(ext);
    for (int number = 2; number < 100000; ++number) {
        struct stat st{};
        // lstat does not follow links, so a link whose target is missing still counts as taken.
        if (::lstat(candidate.c_str(), &st) != 0) {
            // Nothing there, or the folder cannot be asked at all (then the
            // write reports the failure).
            return candidate;
        }
        // With "a" and ".txt" the candidates run a.txt, a (2).txt, a (3).txt.
        candidate = folder + "/" + std::string(base) + " (" + std::to_string(number) + ")" + std::string(ext);
    }
    return candidate;  // the name after so many taken ones is used as it is
}
