#include "library.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <optional>
#include <system_error>
#include <thread>

#include "body.h"
#include "dates.h"
#include "folders.h"
#include "identity.h"
#include "ids.h"
#include "json_scan.h"
#include "platform.h"
#include "prefs.h"
#include "texts.h"

namespace {

// One library entry, from the file of that name in the library folder;
// nothing when the file cannot be read. A file that is not valid JSON gives
// empty texts, and so does a member that is not a string.
std::optional<SavedItem> readItem(const std::string& folder, const std::string& name) {
    auto file = platform::readFile(folder + "/" + name);
    if (!file) return std::nullopt;
    SavedItem item;
    item.id = name.substr(0, name.size() - 5);  // without ".json"
    if (file->modified) {
        item.updated = *file->modified;
        item.known = true;
    }
    std::string_view title, summary;
    if (jsonscan::valid(file->bytes, {{"title", &title}, {"_summary", &summary}})) {
        item.title = jsonscan::stringText(title);
        item.summary = jsonscan::stringText(summary);
    }
    return item;
}

// What the list needs of each library file, by path, with the size and
// modification time (and on Linux the number) the file had just before it was
// read: a file that still has them is not read again. Every save writes a new
// file and renames it over the old one, so it has a new number and time; a
// file replaced while it was read is read again next time.
struct Listed {
    platform::FileInfo info;
    SavedItem item;
};

bool same(const platform::FileInfo& a, const platform::FileInfo& b) {
    return a.size == b.size && a.modified.seconds == b.modified.seconds && a.modified.nanos == b.modified.nanos &&
           a.id == b.id;
}

std::mutex listedLock;  // guards `listed`
std::map<std::string, Listed, std::less<>> listed;

std::string libraryFile(std::string_view id) { return savedDir() + "/" + std::string(id) + ".json"; }

std::string draftPath() { return configDir() + "/draft.json"; }

Result<std::string> decodeID(std::string_view body) {
    auto record = decodeRecord(body, {{"id", FieldKind::Text}});
    if (!record || !isID(record->text("id"))) return fail(std::string(texts::notFound));
    return record->text("id");
}

}  // namespace

ListReaders systemReaders() {
    ListReaders readers;
    readers.threads = std::min<size_t>(std::thread::hardware_concurrency(), 4);
    if (readers.threads > 0) --readers.threads;  // the calling thread reads too
    readers.start = [](std::function<void()> work) -> std::optional<std::thread> {
        try {
            return std::thread(std::move(work));
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    };
    return readers;
}

std::vector<SavedItem> listSaved() {
    static const ListReaders readers = systemReaders();
    return listSaved(readers);
}

std::vector<SavedItem> listSaved(const ListReaders& readers) {
    const std::string folder = savedDir();
    std::vector<std::string> names = platform::listFolder(folder);
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(".json"); });
    std::vector<std::optional<platform::FileInfo>> infos(names.size());
    for (size_t i = 0; i < names.size(); ++i) infos[i] = platform::fileInfo(folder + "/" + names[i]);

    std::vector<std::optional<SavedItem>> items(names.size());
    std::vector<size_t> unread;
    {
        std::lock_guard hold(listedLock);
        for (size_t i = 0; i < names.size(); ++i) {
            auto known = listed.find(folder + "/" + names[i]);
            if (infos[i] && known != listed.end() && same(known->second.info, *infos[i]))
                items[i] = known->second.item;
            else
                unread.push_back(i);
        }
    }

    // Reading and checking the files is the whole cost: many of them are
    // shared out among a few threads, each filling slots of its own. A file
    // that cannot be read (not even for want of memory) is left out, so no
    // reader ends by an exception.
    std::vector<std::optional<SavedItem>> read(unread.size());
    auto readEvery = [&](size_t first, size_t step) {
        for (size_t k = first; k < unread.size(); k += step) {
            try {
                read[k] = readItem(folder, names[unread[k]]);
            } catch (const std::exception&) {
                read[k].reset();
            }
        }
    };
    size_t helpers = unread.size() < 64 ? 0 : readers.threads;
    std::vector<std::thread> threads;
    for (size_t h = 1; h <= helpers; ++h) {
        auto started = readers.start([&readEvery, h, helpers] { readEvery(h, helpers + 1); });
        if (started) threads.push_back(std::move(*started));
        else readEvery(h, helpers + 1);  // no thread to be had: this one reads that share
    }
    readEvery(0, helpers + 1);
    for (auto& t : threads) t.join();

    {
        std::lock_guard hold(listedLock);
        for (size_t k = 0; k < unread.size(); ++k) {
            const std::string path = folder + "/" + names[unread[k]];
            if (!read[k]) continue;
            items[unread[k]] = read[k];
            if (infos[unread[k]]) listed[path] = Listed{*infos[unread[k]], *read[k]};
            else listed.erase(path);
        }
        // Files no longer in the folder are forgotten (and those of another folder).
        std::set<std::string> present;
        for (const std::string& name : names) present.insert(folder + "/" + name);
        std::erase_if(listed, [&](const auto& entry) { return !present.contains(entry.first); });
    }

    std::vector<SavedItem> out;
    out.reserve(names.size());
    for (auto& item : items)
        if (item) out.push_back(std::move(*item));
    auto later = [](const SavedItem& a, const SavedItem& b) {
        if (a.updated.seconds != b.updated.seconds) return a.updated.seconds > b.updated.seconds;
        return a.updated.nanos > b.updated.nanos;
    };
    std::sort(out.begin(), out.end(), later);
    return out;
}

std::string updatedText(const SavedItem& item) {
    if (!item.known) return "0001-01-01T00:00:00Z";
    auto local = platform::localTime(item.updated.seconds);
    if (!local) return "0001-01-01T00:00:00Z";
    return rfc3339Text(*local, item.updated.nanos, local->offsetSeconds);
}

jsontext::JSON savedJSON(const std::vector<SavedItem>& items) {
    jsontext::JSON list = jsontext::JSON::array();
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
    jsontext::JSON draft = nullptr;
    if (auto file = platform::readFile(draftPath()); file && jsonscan::valid(file->bytes)) draft = jsontext::raw(file->bytes);
    // Keys in sorted order.
    return jsontext::JSON{{"draft", std::move(draft)},
                          {"folder", identity::outputFolderName},
                          {"prefs", prefsJSON(prefs)},
                          {"saved", savedJSON(listSaved())},
                          {"version", identity::version}};
}

Answer apiDraft(std::string_view body) {
    auto value = decodeRaw(body);
    if (!value) return std::unexpected(value.error());
    if (auto written = writeFileSafe(draftPath(), *value); !written) return fail(std::string(texts::savingFailed), written.error());
    return std::nullopt;
}

Answer apiSaved() { return savedJSON(listSaved()); }

Answer apiSave(std::string_view body) {
    auto record = decodeRecord(body, {{"id", FieldKind::Text}, {"data", FieldKind::Raw}});
    if (!record) return std::unexpected(record.error());
    // A quiz without data would leave a library file that is not JSON.
    auto data = record->raw("data");
    if (!data) return fail(std::string(texts::invalidData));
    std::string id = record->text("id");
    if (!isID(id)) id = newID();
    if (auto written = writeFileSafe(libraryFile(id), *data); !written) return fail(std::string(texts::savingFailed), written.error());
    return jsontext::JSON{{"id", id}};
}

Answer apiLoad(std::string_view body) {
    auto id = decodeID(body);
    if (!id) return std::unexpected(id.error());
    auto file = platform::readFile(libraryFile(*id));
    // A damaged file cannot be answered as JSON: to the user it is not there.
    if (!file || !jsonscan::valid(file->bytes)) return fail(std::string(texts::notFound));
    return jsontext::raw(file->bytes);
}

Answer apiDelete(std::string_view body) {
    auto id = decodeID(body);
    if (!id) return std::unexpected(id.error());
    platform::removeFile(libraryFile(*id));  // a missing file is no error
    return savedJSON(listSaved());
}
