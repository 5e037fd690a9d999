#include "routes.h"

#include <chrono>
#include <thread>

#include "api.h"
#include "body.h"
#include "content.h"
#include "pages.h"
#include "session.h"
#include "texts.h"
#include "windows.h"

namespace {

Route api(std::string_view path, ApiOperation op) { return {path, Route::Kind::Api, std::move(op), {}}; }
[[maybe_unused]] Route page(std::string_view path, PageOperation op) { return {path, Route::Kind::Page, {}, std::move(op)}; }
Route plain(std::string_view path, PageOperation op) { return {path, Route::Kind::Plain, {}, std::move(op)}; }

Answer openLink(const ApiRequest& request) {
    auto body = request.body();
    if (!body) return std::unexpected(body.error());
    auto record = decodeRecord(*body, {{"url", FieldKind::Text}});
    if (!record) return std::unexpected(record.error());
    std::string url = record->text("url");
    if (!url.starts_with("https://")) return fail(std::string(texts::invalidLink));
    openBrowser(url);
    return std::nullopt;
}

Answer quitLater(const std::function<void()>& quit) {
    std::thread([quit] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        quit();
    }).detach();
    return std::nullopt;
}

HttpReply goSite(const HttpRequest&) {
    openBrowser(siteHome());
    return HttpReply::noContent();
}

}  // namespace

RequestHandler handler(std::function<void()> quit) {
    auto editor = std::make_shared<const std::string>(fillPage(content::editorPage, std::nullopt, std::nullopt));
    auto none = [](const ApiRequest&) -> Answer { return std::nullopt; };
    std::vector<Route> routes = {
        api("/api/ping", none),
        api("/api/link", openLink),
        api("/api/quit", [quit](const ApiRequest&) { return quitLater(quit); }),
        plain("/gosite", goSite),
        plain("/alive", [](const HttpRequest&) { return HttpReply::noContent(); }),
    };
    // "/" is the editor; every path no route takes is not found.
    return guardedHandler(std::move(routes), [editor](const HttpRequest& request) {
        if (request.path() == "/") return pageReply(editor);
        return HttpReply::plainError(404, "404 page not found");
    });
}
