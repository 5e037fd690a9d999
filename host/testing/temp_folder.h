// A fresh folder of a test's own under the system's temporary folder, its
// name in Hebrew, removed with everything in it at the end. Paths are UTF-8
// texts joined with "/", as the program makes them; the standard library is
// handed them as UTF-8, which it reads correctly on every system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform.h"

namespace testutil {

inline std::filesystem::path nativePath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class TempFolder {
public:
    explicit TempFolder(std::string_view tag) {
        std::uint8_t bytes[6];
        platform::randomBytes(bytes);
        std::string hex;
        for (auto b : bytes) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        path_ = platform::tempDir() + "/" + std::string(tag) + "_\u05ea\u05d9\u05e7\u05d9\u05d9\u05d4_" + hex;
        (void)platform::makeFolders(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(nativePath(path_), ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

}  // namespace testutil
