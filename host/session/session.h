// Values of this run, written once at start before any request is served and
// only read afterwards (so they need no lock): the token and the address the
// server listens on.
#pragma once

#include <string>

void setSessionToken(std::string token);
const std::string& sessionToken();

// "127.0.0.1:" and the port.
void setListeningAddress(std::string address);
const std::string& listeningAddress();

// "http://" + listening address + path.
std::string localAddress(const std::string& path);

// The maker's site home address, ending in "/": ZELFIRA_SITE_HOME when set,
// else the address fixed at build time.
const std::string& siteHome();
