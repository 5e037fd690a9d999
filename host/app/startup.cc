#include "startup.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "activity.h"
#include "chars.h"
#include "http_server.h"
#include "identity.h"
#include "ids.h"
#include "opening.h"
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
        if (*end == '\0' && port > 0 && port < 65536) return static_cast<int>(port);
    }
    return identity::port;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isVersionChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// What the first `prefix`, a run of one or more `allowed` characters and a
// closing quote hold between them, as a search for the pattern
// prefix([allowed]+)" finds it; empty when there is none. Scanned by hand:
// a page is outside input of up to 8 MiB, and the standard library's regular
// expressions recurse once per character of a run.
std::string firstCapture(std::string_view text, std::string_view prefix, bool (*allowed)(char)) {
    for (size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
        size_t start = at + prefix.size();
        size_t end = start;
        while (end < text.size() && allowed(text[end])) ++end;
        if (end > start && end < text.size() && text[end] == '"') return std::string(text.substr(start, end - start));
    }
    return {};
}

}  // namespace

RunningCopy running(const std::string& address) {
    platform::HTTPCall call;
    call.url = "http://" + address + "/";
    call.limit = std::chrono::seconds(3);
    call.maxBody = 8u << 20;
    auto answer = platform::http(call);
    if (!answer) return {};
    return copyFromPage(answer->body);
}

RunningCopy copyFromPage(std::string_view page) {
    RunningCopy copy;
    if (firstCapture(page, "data-app=\"", isLetter) != identity::appID) return copy;
    copy.ours = true;
    copy.version = firstCapture(page, "data-version=\"", isVersionChar);
    copy.token = firstCapture(page, "var TOKEN = \"", isLowerHex);
    return copy;
}

void askToQuit(const std::string& address, const std::string& token) {
    platform::HTTPCall call;
    call.url = "http://" + address + "/api/quit";
    call.method = "POST";
    call.body = "{}";
    call.headers = {"X-Token: " + token, "Content-Type: application/json"};
    call.limit = std::chrono::seconds(3);
    (void)platform::http(call);
}

bool handOver(const std::string& address, const std::string& token, std::string bytes) {
    platform::HTTPCall call;
    call.url = "http://" + address + "/api/open";
    call.method = "POST";
    call.body = std::move(bytes);
    call.headers = {"X-Token: " + token, "Content-Type: application/octet-stream"};
    call.limit = std::chrono::seconds(10);
    auto answer = platform::http(call);
    return answer && answer->status == 200;
}

void run(const std::vector<std::string>& files) {
    setSessionToken(newToken());
    // Read first: whatever happens next, the files are those the user gave.
    std::vector<std::string> opened;
    for (const auto& path : files) opened.push_back(quizFileBytes(path));
    HTTPServer server;
    int port = fixedPort();
    std::string address = "127.0.0.1:" + std::to_string(port);
    auto listening = server.listen(port);
    if (!listening) {
        RunningCopy copy = running(address);
        if (copy.ours && copy.version == identity::version) {
            // The files go to the running copy; one it did not take opens
            // there as the plain editor window a start without files gets.
            bool plain = opened.empty();
            for (auto& bytes : opened) plain = !handOver(address, copy.token, std::move(bytes)) || plain;
            if (plain) openApp("http://" + address + "/", 1400, 900, true);
            return;
        }
        if (copy.ours && !copy.token.empty()) {
            askToQuit(address, copy.token);
            for (int tries = 0; tries < 40 && !listening; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                listening = server.listen(port);
            }
        }
        if (!listening) {
            listening = server.listen(0);
            if (!listening) {
                platform::messageBox(identity::displayName, texts::cannotOpen);
                return;
            }
            address = "127.0.0.1:" + std::to_string(*listening);
        }
    }
    setListeningAddress(address);
    if (opened.empty()) openAppLater(localAddress("/"), 1400, 900, 150);
    for (auto& bytes : opened) openAppLater(localAddress(quizFilePath(std::move(bytes))), 1400, 900, 150);
    RequestHandler handle = handler([] { std::_Exit(0); });
    std::thread([] { watchWindows(); }).detach();
    server.serve(std::move(handle));
}
