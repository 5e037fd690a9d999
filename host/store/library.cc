#include "library.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "body.h"
#include "folders.h"
#include "identity.h"
#include "ids.h"
#include "platform.h"
#include "prefs.h"
#include "texts.h"

namespace fs = std::filesystem;

namespace {

// ---- A one-pass JSON check that also picks two top-level text members -------
//
// Every list request reads every library file whole, so this runs over all of
// the library's bytes: it checks the JSON grammar (as a whole: only white space
// may follow the value) without building anything, and keeps the exact text of
// the top-level string members whose keys it is asked for. Bytes inside
// strings are not checked as UTF-8; the answer writer replaces what is not.

class Scanner {
public:
    struct Want {
        std::string_view key;     // matched ignoring letter case
        std::string_view* found;  // the value's exact text
    };

    Scanner(std::string_view text, std::initializer_list<Want> wants) : s_(text), wants_(wants) {}

    bool valid() {
        space();
        if (!value(0)) return false;
        space();
        return i_ == s_.size();
    }

private:
    static constexpr int maxDepth = 10000;

    // Bytes that stand for themselves inside a string: all but the quote, the
    // backslash and control characters.
    static constexpr std::array<bool, 256> plainInString = [] {
        std::array<bool, 256> table{};
        for (int c = 0x20; c < 256; ++c) table[static_cast<size_t>(c)] = c != '"' && c != '\\';
        return table;
    }();

    // Past the run of plain string bytes at i, eight at a time; stops at or
    // before the first byte that is not plain.
    size_t skipPlain(size_t i) const {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
        while (i + 8 <= s_.size()) {
            std::uint64_t x;
            std::memcpy(&x, s_.data() + i, 8);
            std::uint64_t control = (x - ones * 0x20) & ~x & highs;  // some byte below 0x20
            if (control | hasZero(x ^ (ones * '"')) | hasZero(x ^ (ones * '\\'))) break;
            i += 8;
        }
        return i;
    }

    bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }

    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }

    static bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool string() {
        ++i_;  // opening quote
        const size_t n = s_.size();
        while (i_ < n) {
            i_ = skipPlain(i_);
            while (i_ < n && plainInString[static_cast<unsigned char>(s_[i_])]) ++i_;
            if (i_ >= n) break;
            unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (i_ + 1 >= n) return false;
                char e = s_[i_ + 1];
                if (e == 'u') {
                    if (i_ + 5 >= n || !hex(s_[i_ + 2]) || !hex(s_[i_ + 3]) || !hex(s_[i_ + 4]) || !hex(s_[i_ + 5]))
                        return false;
                    i_ += 6;
                } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                           e == 't') {
                    i_ += 2;
                } else {
                    return false;
                }
                continue;
            }
            ++i_;
        }
        return false;
    }

    bool digits() {
        size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }

    bool number() {
        if (at('-')) ++i_;
        if (at('0')) {
            ++i_;
        } else if (!(i_ < s_.size() && s_[i_] >= '1' && s_[i_] <= '9') || !digits()) {
            return false;
        }
        if (at('.')) {
            ++i_;
            if (!digits()) return false;
        }
        if (at('e') || at('E')) {
            ++i_;
            if (at('+') || at('-')) ++i_;
            if (!digits()) return false;
        }
        return true;
    }

    bool word(std::string_view w) {
        if (s_.substr(i_, w.size()) != w) return false;
        i_ += w.size();
        return true;
    }

    bool value(int depth) {
        if (i_ >= s_.size()) return false;
        switch (s_[i_]) {
            case '"': return string();
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }

    bool array(int depth) {
        if (depth > maxDepth) return false;
        ++i_;
        space();
        if (at(']')) {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (!value(depth)) return false;
            space();
            if (at(',')) {
                ++i_;
                continue;
            }
            if (at(']')) {
                ++i_;
                return true;
            }
            return false;
        }
    }

    bool object(int depth) {
        if (depth > maxDepth) return false;
        ++i_;
        space();
        if (at('}')) {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (!at('"')) return false;
            size_t keyStart = i_;
            if (!string()) return false;
            std::string_view key = s_.substr(keyStart + 1, i_ - keyStart - 2);
            space();
            if (!at(':')) return false;
            ++i_;
            space();
            size_t valueStart = i_;
            if (!value(depth)) return false;
            if (depth == 1) keep(key, s_.substr(valueStart, i_ - valueStart));
            space();
            if (at(',')) {
                ++i_;
                continue;
            }
            if (at('}')) {
                ++i_;
                return true;
            }
            return false;
        }
    }

    // Members are taken in order, so a later one overrides an earlier one; a
    // key written with escapes never matches (the editor writes none).
    void keep(std::string_view key, std::string_view valueText) {
        for (const auto& want : wants_)
            if (equalFold(key, want.key)) *want.found = valueText;
    }

    std::string_view s_;
    std::initializer_list<Want> wants_;
    size_t i_ = 0;
};

bool validJson(std::string_view text) { return Scanner(text, {}).valid(); }

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// The text of a JSON string token that the scanner has checked; empty for a
// value of another kind. A lone surrogate escape gives U+FFFD.
std::string stringText(std::string_view token) {
    if (token.size() < 2 || token.front() != '"') return {};
    std::string out;
    out.reserve(token.size() - 2);
    auto hex4 = [&](size_t at) {
        char32_t v = 0;
        for (size_t k = at; k < at + 4; ++k) {
            char c = token[k];
            v = v * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return v;
    };
    for (size_t i = 1; i + 1 < token.size();) {
        char c = token[i];
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        char e = token[i + 1];
        if (e != 'u') {
            switch (e) {
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: out += e;  // " \ /
            }
            i += 2;
            continue;
        }
        char32_t cp = hex4(i + 2);
        i += 6;
        if (cp >= 0xd800 && cp < 0xdc00 && i + 5 < token.size() && token[i] == '\\' && token[i + 1] == 'u') {
            char32_t low = hex4(i + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                i += 6;
            }
        }
        if (cp >= 0xd800 && cp < 0xe000) cp = 0xfffd;
        appendUtf8(out, cp);
    }
    return out;
}

// One library entry; nothing when its file cannot be read. A file that is not
// valid JSON gives empty texts, and so does a member that is not a string.
std::optional<SavedItem> readItem(const fs::path& path) {
    auto file = platform::readFile(path.string());
    if (!file) return std::nullopt;
    SavedItem item;
    std::string name = path.filename().string();
    item.id = name.substr(0, name.size() - 5);  // without ".json"
    if (file->modified) {
        item.updated = *file->modified;
        item.known = true;
    }
    std::string_view title, summary;
    if (Scanner(file->bytes, {{"title", &title}, {"_summary", &summary}}).valid()) {
        item.title = stringText(title);
        item.summary = stringText(summary);
    }
    return item;
}

std::string libraryFile(std::string_view id) { return savedDir() + "/" + std::string(id) + ".json"; }

std::string draftPath() { return configDir() + "/draft.json"; }

Result<std::string> decodeId(std::string_view body) {
    auto record = decodeRecord(body, {{"id", FieldKind::Text}});
    if (!record || !isID(record->text("id"))) return fail(std::string(texts::notFound));
    return record->text("id");
}

}  // namespace

std::vector<SavedItem> listSaved() {
    std::vector<SavedItem> items;
    std::vector<fs::path> paths;
    std::error_code ec;
    for (fs::directory_iterator it(savedDir(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().ends_with(".json")) paths.push_back(it->path());
    // Reading and checking every file is the whole cost: a large library is
    // shared out among a few threads, each filling slots of its own.
    std::vector<std::optional<SavedItem>> read(paths.size());
    auto readEvery = [&](size_t first, size_t step) {
        for (size_t i = first; i < paths.size(); i += step) read[i] = readItem(paths[i]);
    };
    size_t helpers = paths.size() < 64 ? 0 : std::min<size_t>(std::thread::hardware_concurrency(), 4);
    if (helpers > 0) --helpers;  // this thread reads too
    std::vector<std::thread> threads;
    for (size_t h = 1; h <= helpers; ++h) {
        try {
            threads.emplace_back(readEvery, h, helpers + 1);
        } catch (const std::system_error&) {
            readEvery(h, helpers + 1);  // no thread to be had: this one reads that share
        }
    }
    readEvery(0, helpers + 1);
    for (auto& t : threads) t.join();
    for (auto& item : read)
        if (item) items.push_back(std::move(*item));
    auto later = [](const SavedItem& a, const SavedItem& b) {
        if (a.updated.seconds != b.updated.seconds) return a.updated.seconds > b.updated.seconds;
        return a.updated.nanos > b.updated.nanos;
    };
    std::sort(items.begin(), items.end(), later);
    return items;
}

std::string updatedText(const SavedItem& item) {
    if (!item.known) return "0001-01-01T00:00:00Z";
    auto local = platform::localTime(item.updated.seconds);
    if (!local) return "0001-01-01T00:00:00Z";
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", local->year, local->month,
                          local->day, local->hour, local->minute, local->second);
    std::string out(buffer, static_cast<size_t>(n));
    if (long nanos = item.updated.nanos; nanos > 0) {
        std::snprintf(buffer, sizeof buffer, ".%09ld", nanos);
        std::string fraction(buffer);
        while (fraction.back() == '0') fraction.pop_back();
        out += fraction;
    }
    long offset = local->offsetSeconds / 60;  // whole minutes
    if (offset == 0) {
        out += 'Z';
    } else {
        char sign = offset < 0 ? '-' : '+';
        if (offset < 0) offset = -offset;
        std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
        out += buffer;
    }
    return out;
}

jsontext::Json savedJson(const std::vector<SavedItem>& items) {
    jsontext::Json list = jsontext::Json::array();
    for (const auto& item : items)
        list.push_back({{"id", item.id}, {"title", item.title}, {"summary", item.summary}, {"updated", updatedText(item)}});
    return list;
}

Answer apiState() {
    Prefs prefs;
    {
        auto lock = lockPrefs();
        prefs = loadPrefs();
    }
    jsontext::Json draft = nullptr;
    if (auto file = platform::readFile(draftPath()); file && validJson(file->bytes)) draft = jsontext::raw(file->bytes);
    // Keys in sorted order.
    return jsontext::Json{{"draft", std::move(draft)},
                          {"folder", identity::outputFolderName},
                          {"prefs", prefsJson(prefs)},
                          {"saved", savedJson(listSaved())},
                          {"version", identity::version}};
}

Answer apiDraft(std::string_view body) {
    auto value = decodeRaw(body);
    if (!value) return std::unexpected(value.error());
    if (auto written = writeFileSafe(draftPath(), *value); !written) return std::unexpected(written.error());
    return std::nullopt;
}

Answer apiSaved() { return savedJson(listSaved()); }

Answer apiSave(std::string_view body) {
    auto record = decodeRecord(body, {{"id", FieldKind::Text}, {"data", FieldKind::Raw}});
    if (!record) return std::unexpected(record.error());
    // A quiz without data would leave a library file that is not JSON.
    auto data = record->raw("data");
    if (!data) return fail(std::string(texts::invalidData));
    std::string id = record->text("id");
    if (!isID(id)) id = newID();
    if (!writeFileSafe(libraryFile(id), *data)) return fail(std::string(texts::savingFailed));
    return jsontext::Json{{"id", id}};
}

Answer apiLoad(std::string_view body) {
    auto id = decodeId(body);
    if (!id) return std::unexpected(id.error());
    auto file = platform::readFile(libraryFile(*id));
    // A damaged file cannot be answered as JSON: to the user it is not there.
    if (!file || !validJson(file->bytes)) return fail(std::string(texts::notFound));
    return jsontext::raw(file->bytes);
}

Answer apiDelete(std::string_view body) {
    auto id = decodeId(body);
    if (!id) return std::unexpected(id.error());
    platform::removeFile(libraryFile(*id));  // a missing file is no error
    return savedJson(listSaved());
}
