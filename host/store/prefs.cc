#include "prefs.h"

#include "chars.h"
#include "folders.h"
#include "json_text.h"
#include "platform.h"
#include "texts.h"

namespace {

std::string prefsPath() { return configDir() + "/prefs.json"; }

// Guards "prefs.json": every read, and every read-modify-write as a whole.
std::mutex prefsLock;

}  // namespace

std::unique_lock<std::mutex> lockPrefs() { return std::unique_lock(prefsLock); }

Prefs loadPrefs() {
    Prefs prefs;
    auto file = platform::readFile(prefsPath());
    if (!file) return prefs;
    // The whole file must be one JSON value (a byte-order mark is not JSON);
    // members are read in file order, repeated ones too, their keys matched
    // ignoring letter case, and a member of the wrong kind is skipped without
    // spoiling the others.
    std::string_view whole = file->bytes;
    if (whole.starts_with("\xEF\xBB\xBF") || !jsontext::JSON::accept(whole)) return prefs;
    auto object = jsontext::firstValue(whole);
    if (!object || object->front() != '{') return prefs;
    for (const auto& [key, value] : jsontext::members(*object)) {
        if (equalFold(key, "accepted")) {
            if (value == "true" || value == "false") prefs.accepted = value == "true";
        } else if (equalFold(key, "seen")) {
            if (value == "null") {
                prefs.seen.clear();
            } else if (value.front() == '{') {
                // An entry whose value is not a boolean reads as not dismissed.
                for (const auto& [id, mark] : jsontext::members(value)) prefs.seen[id] = mark == "true";
            }
        }
    }
    return prefs;
}

std::string prefsText(const Prefs& prefs) {
    std::string out = "{\n \"accepted\": ";
    out += prefs.accepted ? "true" : "false";
    if (!prefs.seen.empty()) {
        out += ",\n \"seen\": {";
        bool first = true;
        for (const auto& [id, mark] : prefs.seen) {  // std::map: sorted keys
            out += first ? "\n  " : ",\n  ";
            first = false;
            out += jsontext::write(jsontext::JSON(id));
            out += mark ? ": true" : ": false";
        }
        out += "\n }";
    }
    out += "\n}";
    return out;
}

jsontext::JSON prefsJSON(const Prefs& prefs) {
    jsontext::JSON out = {{"accepted", prefs.accepted}};
    if (!prefs.seen.empty()) {
        jsontext::JSON seen = jsontext::JSON::object();
        for (const auto& [id, mark] : prefs.seen) seen[id] = mark;
        out["seen"] = std::move(seen);
    }
    return out;
}

SystemStatus savePrefs(const Prefs& prefs) { return writeFileSafe(prefsPath(), prefsText(prefs)); }

Answer apiAccept() {
    auto lock = lockPrefs();
    Prefs prefs = loadPrefs();
    prefs.accepted = true;
    if (auto saved = savePrefs(prefs); !saved) return fail(std::string(texts::savingFailed), saved.error());
    return std::nullopt;
}
