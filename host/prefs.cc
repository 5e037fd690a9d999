#include "prefs.h"

#include <fstream>
#include <sstream>

#include "body.h"
#include "folders.h"

namespace {

std::string prefsPath() { return configDir() + "/prefs.json"; }

// Guards "prefs.json": every read, and every read-modify-write as a whole.
std::mutex prefsLock;

std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace

std::unique_lock<std::mutex> lockPrefs() { return std::unique_lock(prefsLock); }

Prefs loadPrefs() {
    Prefs prefs;
    auto text = readWhole(prefsPath());
    if (!text) return prefs;
    // The whole file must be one JSON value; members are read in file order,
    // their keys matched ignoring letter case, and a member of the wrong kind
    // is skipped without spoiling the others.
    auto doc = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return prefs;
    for (const auto& [key, value] : doc.items()) {
        if (equalFold(key, "accepted")) {
            if (value.is_boolean()) prefs.accepted = value.get<bool>();
        } else if (equalFold(key, "seen")) {
            if (value.is_null()) {
                prefs.seen.clear();
            } else if (value.is_object()) {
                // An entry whose value is not a boolean reads as not dismissed.
                for (const auto& [id, mark] : value.items())
                    prefs.seen[id] = mark.is_boolean() && mark.get<bool>();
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
            out += jsontext::write(jsontext::Json(id));
            out += mark ? ": true" : ": false";
        }
        out += "\n }";
    }
    out += "\n}";
    return out;
}

jsontext::Json prefsJson(const Prefs& prefs) {
    jsontext::Json out = {{"accepted", prefs.accepted}};
    if (!prefs.seen.empty()) {
        jsontext::Json seen = jsontext::Json::object();
        for (const auto& [id, mark] : prefs.seen) seen[id] = mark;
        out["seen"] = std::move(seen);
    }
    return out;
}

Status savePrefs(const Prefs& prefs) { return writeFileSafe(prefsPath(), prefsText(prefs)); }

Answer apiAccept() {
    auto lock = lockPrefs();
    Prefs prefs = loadPrefs();
    prefs.accepted = true;
    if (auto saved = savePrefs(prefs); !saved) return std::unexpected(saved.error());
    return std::nullopt;
}
