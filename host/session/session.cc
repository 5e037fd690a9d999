/*
 * Keeps the run's token and listening address in two unlocked strings, which the getters hand out
 * by reference, and settles the site home once.
 */
#include "session.h"

namespace {
std::string token;
std::string address;
}  // namespace

void setSessionToken(std::string t) { token = std::move(t); }
const std::string& sessionToken() { return token; }
void setListeningAddress(std::string a) { address = std::move(a); }
const std::string& listeningAddress() { return address; }
std::string localAddress(const std::string& path) { return "http://" + address + path; }

#include "build_config.h"
#include "platform.h"

const std::string& siteHome() {
    // Worked out on the first call only: later changes to the variable go unseen.
    static const std::string home = [] {
        std::string chosen = platform::env("ZELFIRA_SITE_HOME");
        return chosen.empty() ? std::string(ZELFIRA_SITE_HOME_DEFAULT) : chosen;
    }();
    return home;
}
