// The library of saved quizzes (one JSON file per quiz in the library folder)
// and the working draft. Quiz data is stored byte for byte as it came; a quiz
// with pictures names them in the picture store (picture_store.h). The files
// have no lock: every write replaces a whole file (writeFileSafe), every read
// reads a whole file. The list keeps what it needs of each file in memory,
// under a lock of its own, until the file changes. Safe from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "answer.h"
#include "platform.h"

struct SavedItem {
    std::string id;       // file name without ".json"
    std::string title;    // the file's `title`, or empty
    std::string summary;  // the file's `_summary`, or empty
    platform::FileTime updated{};  // modification time; zero when it cannot be had
    bool known = false;   // whether `updated` could be had
};

// Newest first. Only files whose size or modification time changed since the
// last list are read.
std::vector<SavedItem> listSaved();

// How a list of 64 files or more shares out its reading: `threads` readers
// beside the calling thread, each started by `start`, which gives the thread
// that runs the work, to be waited for, or nothing when none could be started
// (the work has not run: the calling thread then reads that share itself).
struct ListReaders {
    size_t threads = 0;
    std::function<std::optional<std::thread>(std::function<void()>)> start;
};

// The program's own: one reader fewer than the cores, at most three, each on
// a thread of its own.
ListReaders systemReaders();

// The list read by the given readers (listSaved uses systemReaders()).
std::vector<SavedItem> listSaved(const ListReaders& readers);

// RFC 3339 in local time with its offset ("Z" at offset zero), seconds with a
// fraction of up to nine digits without trailing zeros; the zero time
// "0001-01-01T00:00:00Z" when `known` is false.
std::string updatedText(const SavedItem& item);

// The list as the routes answer it: [] when empty.
jsontext::JSON savedJSON(const std::vector<SavedItem>& items);

// Route operations; `body` is the request body.
Answer apiState();
Answer apiDraft(std::string_view body);
Answer apiSaved();
Answer apiSave(std::string_view body);
Answer apiLoad(std::string_view body);
Answer apiDelete(std::string_view body);
