// The user's preferences: whether the terms were accepted and which
// announcements were dismissed, kept in "prefs.json" in the configuration
// folder. The preferences lock keeps reads and read-modify-writes of the file
// apart; nothing else is locked while it is held.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "answer.h"

struct Prefs {
    bool accepted = false;
    std::map<std::string, bool> seen;  // dismissed announcement ids
};

// Takes the preferences lock for the life of the returned object.
std::unique_lock<std::mutex> lockPrefs();

// Reads the file; defaults for what is missing or unreadable. Caller holds
// the lock.
Prefs loadPrefs();
// Writes the whole record. Caller holds the lock.
SystemStatus savePrefs(const Prefs& prefs);

// The file's text: indented by one blank a level, `accepted` first, `seen`
// (sorted) only when it has entries, no line feed at the end.
std::string prefsText(const Prefs& prefs);
// As "/api/state" reports it: {"accepted":...} with "seen" when not empty.
jsontext::JSON prefsJSON(const Prefs& prefs);

Answer apiAccept();
