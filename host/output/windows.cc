#include "windows.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "body.h"
#include "folders.h"
#include "platform.h"
#include "texts.h"

std::vector<std::string> appArguments(const std::string& address, int width, int height) {
    return {
        "--app=" + address,
        "--user-data-dir=" + localDir() + "/window",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-features=Translate",
        "--autoplay-policy=no-user-gesture-required",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
        // A hidden or minimised window must keep requesting "/alive", or the
        // process would take it for closed and end.
        "--disable-background-timer-throttling",
        "--disable-renderer-backgrounding",
        "--disable-backgrounding-occluded-windows",
    };
}

bool openApp(const std::string& address, int width, int height, bool fallback) {
    std::string browser = platform::edgePath();
    if (!browser.empty()) {
        std::vector<std::string> argv{browser};
        for (auto& a : appArguments(address, width, height)) argv.push_back(std::move(a));
        if (platform::startProgram(argv)) return true;
    }
    if (fallback) openBrowser(address);
    return false;
}

void openBrowser(const std::string& address) { platform::openWithDefault(address); }
void openFile(const std::string& path) { platform::openWithDefault(path); }
void selectInFolder(const std::string& path) { platform::showInFolder(path); }

void openAppLater(std::string address, int width, int height, int delayMs) {
    try {
        std::thread([address, width, height, delayMs] {
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            openApp(address, width, height, true);
        }).detach();
    } catch (const std::system_error&) {
        openApp(address, width, height, true);  // no thread to wait on: the window opens now
    }
}

Answer apiLink(std::string_view body) {
    auto record = decodeRecord(body, {{"url", FieldKind::Text}});
    if (!record) return std::unexpected(record.error());
    std::string url = record->text("url");
    if (!url.starts_with("https://")) return fail(std::string(texts::invalidLink));
    openBrowser(url);
    return std::nullopt;
}
