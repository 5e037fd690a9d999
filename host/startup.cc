/*
 * Brings the program up on its port, or deals with whatever already holds that port. When
 * listening fails, the page served there is read: a copy of the same version gets a new window and
 * this process ends, while another version is asked to quit with the token found in its own page.
 * If the port stays taken, a free one is used instead. The session token and address are set
 * before serving begins.
 */
#include "startup.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include "activity.h"
#include "http_server.h"
#include "identity.h"
#include "ids.h"
#include "platform.h"
#include "routes.h"
#include "session.h"
#include "texts.h"
#include "windows.h"

namespace {

// The fixed port, or the one ZELFIRA_PORT names.
int fixedPort() {
    std::string chosen = platform::env("ZELFIRA_PORT");
    if (!chosen.empty()) {
        char* end = nullptr;
        long port = std::strtol(chosen.c_str(), &end, 10);
        // The whole text must be a number from 1 to 65535: "8080x" stops at the "x" and "70000" is
        // out of range, so both fall back to the built-in port.
        if (*end == '\0' && port > 0 && port < 65536) return static_cast<int>(port);
    }
    return identity::port;
}

std::string firstCapture(const std::string& text, const std::regex& pattern) {
    std::smatch m;
    return std::regex_search(text, m, pattern) ? m[1].str() : std::string();
}

}  // namespace

RunningCopy running(const std::string& address) {
    static const std::regex appPattern(R"re(data-app="([A-Za-z]+)")re");
    static const std::regex versionPattern(R"re(data-version="([0-9.]+)")re");
    static const std::regex tokenPattern(R"re(var TOKEN = "([0-9a-f]+)")re");
    platform::HttpCall call;
    call.url = "http://" + address + "/";
    call.limit = std::chrono::seconds(3);
    call.maxBody = 8u << 20;
    auto answer = platform::http(call);
    RunningCopy copy;
    // No answer, or a page naming another application, returns the copy as constructed, so `run`
    // moves on to another port.
    if (!answer) return copy;
    std::smatch m;
    if (!std::regex_search(answer->body, m, appPattern) || m[1].str() != identity::appId) return copy;
    copy.ours = true;
    copy.version = firstCapture(answer->body, versionPattern);
    copy.token = firstCapture(answer->body, tokenPattern);
    return copy;
}

void askToQuit(const std::string& address, const std::string& token) {
    platform::HttpCall call;
    call.url = "http://" + address + "/api/quit";
    call.method = "POST";
    call.body = "{}";
    call.headers = {"X-Token: " + token, "Content-Type: application/json"};
    call.limit = std::chrono::seconds(3);
    (void)platform::http(call);
}

void run() {
    setSessionToken(newToken());
    HttpServer server;
    int port = fixedPort();
    std::string address = "127.0.0.1:" + std::to_string(port);
    auto listening = server.listen(port);
    if (!listening) {
        RunningCopy copy = running(address);
        if (copy.ours && copy.version == identity::version) {
            openApp("http://" + address + "/", 1400, 900, true);
            return;
        }
        if (copy.ours && !copy.token.empty()) {
            askToQuit(address, copy.token);
            // Waits for the old copy to let go of the port: 40 tries, 250 ms apart, give it about
            // ten seconds.
            for (int tries = 0; tries < 40 && !listening; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                listening = server.listen(port);
            }
        }
        if (!listening) {
            // Port 0 lets the system pick a free port, so the address must be rebuilt from the
            // number `listen` gives back.
            listening = server.listen(0);
            if (!listening) {
                platform::messageBox(identity::displayName, texts::cannotOpen);
                return;
            }
            address = "127.0.0.1:" + std::to_string(*listening);
        }
    }
    setListeningAddress(address);
    openAppLater(localAddress("/"), 1400, 900, 150);
    // `_Exit` ends the process at once, without static destructors that the detached thread below
    // could still be running against.
    RequestHandler handle = handler([] { std::_Exit(0); });
    std::thread([] { watchWindows(); }).detach();
    server.serve(std::move(handle));
}
