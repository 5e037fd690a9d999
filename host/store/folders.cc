#include "folders.h"

#include "chars.h"
#include "identity.h"
#include "ids.h"
#include "platform.h"
#include "utf8.h"

namespace {

std::string orTemp(std::string base) {
    if (base.empty()) base = platform::tempDir();
    return base + "/" + std::string(identity::appID);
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

std::string outputDir() {
    std::string dir = documentsDir() + "/" + std::string(identity::outputFolderName);
    (void)platform::makeFolders(dir);  // a failure shows when a file is written there
    return dir;
}

SystemStatus writeFileSafe(const std::string& path, std::string_view bytes) {
    // Paths are made by joining names with "/": the folder ends at the last one.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (auto made = platform::makeFolders(folder); !made) return made;
    // A name of its own for each write, so that two writes of one path never
    // mix; flushed before the rename, and the folder after it.
    std::string temp = path + "." + newID().substr(0, 12) + ".tmp";
    if (auto wrote = platform::writeNewFile(temp, bytes); !wrote) {
        platform::removeFile(temp);
        return wrote;
    }
    if (auto renamed = platform::renameFile(temp, path); !renamed) {
        platform::removeFile(temp);
        return renamed;
    }
    platform::flushFolder(folder);
    return {};
}

SystemStatus writeFileDirect(const std::string& path, std::string_view bytes) { return platform::writeFile(path, bytes); }

std::string safeName(std::string_view name, std::string_view fallback) {
    // Steps 1-3: refused runs become one blank; white space is trimmed and
    // every run of it becomes one blank.
    std::string words;
    bool pendingBlank = false;
    for (size_t i = 0; i < name.size();) {
        auto [cp, n] = utf8::decode(name, i);
        if (refusedInNames(cp) || isUnicodeSpace(cp)) {
            pendingBlank = true;
        } else {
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
    while (i < words.size() && count < 60) {
        i += utf8::decode(words, i).length;
        ++count;
    }
    words.resize(i);
    return words.empty() ? std::string(fallback) : words;
}

std::string freePath(const std::string& folder, std::string_view base, std::string_view ext) {
    std::string candidate = folder + "/" + std::string(base) + std::string(ext);
    for (int number = 2; number < 100000; ++number) {
        if (!platform::pathTaken(candidate)) return candidate;
        candidate = folder + "/" + std::string(base) + " (" + std::to_string(number) + ")" + std::string(ext);
    }
    return candidate;  // the name after so many taken ones is used as it is
}
