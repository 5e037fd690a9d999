#include "prefs.h"

// Placeholder until the preferences land.
std::unique_lock<std::mutex> lockPrefs() {
    static std::mutex m;
    return std::unique_lock(m);
}
Prefs loadPrefs() { return {}; }
Status savePrefs(const Prefs&) { return fail("todo"); }
std::string prefsText(const Prefs&) { return {}; }
jsontext::Json prefsJson(const Prefs&) { return {}; }
Answer apiAccept() { return fail("todo"); }
