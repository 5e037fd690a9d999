// The host guard in front of every route, and the envelope around every API
// operation: token, method, body limit, JSON answer. Safe from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer.h"
#include "http_server.h"

inline constexpr size_t bodyLimit = 40u << 20;  // 41,943,040 bytes

// One API request as its operation sees it.
class ApiRequest {
public:
    explicit ApiRequest(const HttpRequest& http) : http_(http) {}
    // The body, at most 40 MiB; the invalid-data error when it is longer or
    // cannot be read.
    Result<std::string> body() const;

private:
    const HttpRequest& http_;
};

using ApiOperation = std::function<Answer(const ApiRequest&)>;
using PageOperation = std::function<HttpReply(const HttpRequest&)>;

struct Route {
    enum class Kind { Page, Api, Plain };
    std::string_view path;
    Kind kind;
    ApiOperation api;    // Kind::Api
    PageOperation page;  // Kind::Page and Kind::Plain
};

// A handler: the host guard, then the route whose path matches exactly, or
// `other` for every path that no route takes.
RequestHandler guardedHandler(std::vector<Route> routes, PageOperation other);

// The JSON answer of an operation's outcome.
HttpReply apiReply(const Answer& answer);
