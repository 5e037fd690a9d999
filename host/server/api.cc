#include "api.h"

#include <cstdio>
#include <unordered_map>

#include "activity.h"
#include "ids.h"
#include "session.h"
#include "texts.h"

Result<std::string> APIRequest::body() const {
    auto text = http_.body(bodyLimit);
    if (!text) return fail(std::string(texts::invalidData));
    return std::move(*text);
}

HTTPReply apiReply(const Answer& answer) {
    HTTPReply r;
    r.contentType = "application/json; charset=utf-8";
    r.headers = {{"Cache-Control", "no-store"}};
    if (!answer) {
        r.status = 400;
        r.body = jsontext::write(jsontext::JSON{{"error", answer.error().text}});
    } else if (answer->has_value()) {
        r.body = jsontext::write(**answer);
    } else {
        r.body = R"({"ok":true})";
    }
    r.body += '\n';
    return r;
}

void reportDetail(std::string_view path, std::string_view detail) {
    std::string line = "zelfira: ";
    line.append(path).append(": ").append(detail);
    // One line, whatever a path or a system's text holds.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

namespace {

HTTPReply runAPI(const APIOperation& operation, const HTTPRequest& request) {
    if (!sameSecret(request.header("X-Token"), sessionToken())) return HTTPReply::plainError(403, "forbidden");
    if (request.method() != "POST" && request.method() != "GET") return HTTPReply::plainError(405, "method");
    Answer answer = operation(APIRequest(request));
    if (!answer && !answer.error().detail.empty()) reportDetail(request.path(), answer.error().detail);
    return apiReply(answer);
}

}  // namespace

RequestHandler guardedHandler(std::vector<Route> routes, PageOperation other) {
    auto table = std::make_shared<std::unordered_map<std::string_view, Route>>();
    for (auto& route : routes) table->emplace(route.path, std::move(route));
    return [table, other = std::move(other)](const HTTPRequest& request) {
        if (request.header("Host") != listeningAddress()) return HTTPReply::plainError(403, "forbidden");
        seen();
        auto it = table->find(request.path());
        if (it == table->end()) return other(request);
        const Route& route = it->second;
        return route.kind == Route::Kind::API ? runAPI(route.api, request) : route.page(request);
    };
}
