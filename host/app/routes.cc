#include "routes.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "api.h"
#include "content.h"
#include "library.h"
#include "news.h"
#include "opening.h"
#include "output.h"
#include "pages.h"
#include "pdf.h"
#include "picture_store.h"
#include "prefs.h"
#include "session.h"
#include "windows.h"

namespace {

Route api(std::string_view path, std::function<Answer()> op) {
    return {path, Route::Kind::API, [op = std::move(op)](const APIRequest&) { return op(); }, {}};
}

// An operation that decodes the body. A body over the limit reads as empty,
// which every operation refuses with its own decoding error.
Route api(std::string_view path, Answer (*op)(std::string_view)) {
    return {path, Route::Kind::API, [op](const APIRequest& request) {
                auto body = request.body();
                return op(body ? std::string_view(*body) : std::string_view());
            }, {}};
}

Route page(std::string_view path, PageOperation op) { return {path, Route::Kind::Page, {}, std::move(op)}; }
Route plain(std::string_view path, PageOperation op) { return {path, Route::Kind::Plain, {}, std::move(op)}; }

}  // namespace

RequestHandler handler(std::function<void()> quit) {
    auto quitLater = [quit]() -> Answer {
        try {
            std::thread([quit] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                quit();
            }).detach();
        } catch (const std::system_error&) {
            quit();  // no thread to wait on: the asking copy finds the port free without an answer
        }
        return std::nullopt;
    };
    std::vector<Route> routes = {
        page("/play", [](const HTTPRequest& r) { return playPage(r.query("job")); }),
        page("/kit", [](const HTTPRequest& r) { return kitPage(r.query("job")); }),
        api("/api/ping", [] { return Answer(std::nullopt); }),
        api("/api/state", apiState),
        api("/api/accept", apiAccept),
        api("/api/draft", apiDraft),
        api("/api/saved", apiSaved),
        api("/api/save", apiSave),
        api("/api/load", apiLoad),
        api("/api/delete", apiDelete),
        api("/api/picture", apiPicture),
        api("/api/pictures", apiPictures),
        api("/api/itemfile", apiItemFile),
        api("/api/play", apiPlay),
        api("/api/export", apiExport),
        api("/api/print", apiPrint),
        api("/api/pdf", apiPDF),
        api("/api/docx", apiDocx),
        api("/api/folder", apiFolder),
        api("/api/link", apiLink),
        api("/api/news", apiNews),
        api("/api/adseen", apiAdseen),
        api("/api/quit", quitLater),
        api("/api/open", apiOpen),
        plain("/gosite", [](const HTTPRequest&) { openBrowser(siteHome()); return HTTPReply::noContent(); }),
        plain("/file", [](const HTTPRequest& r) { return quizFileReply(r.query("job")); }),
        plain("/alive", [](const HTTPRequest&) { return HTTPReply::noContent(); }),
    };
    // "/" is the editor, assembled once, and compressed once when it is asked
    // for gzip again; every path no route takes is not found.
    auto editor = std::make_shared<GzipPage>(fillPage(content::editorPage, std::nullopt, std::nullopt));
    return guardedHandler(std::move(routes), [editor](const HTTPRequest& request) {
        if (request.path() == "/") return pageReply(*editor, request);
        return HTTPReply::plainError(404, "404 page not found");
    });
}
