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
class APIRequest {
public:
    explicit APIRequest(const HTTPRequest& http) : http_(http) {}
    // The body, at most 40 MiB; the invalid-data error when it is longer or
    // cannot be read.
    Result<std::string> body() const;

private:
    const HTTPRequest& http_;
};

using APIOperation = std::function<Answer(const APIRequest&)>;
using PageOperation = std::function<HTTPReply(const HTTPRequest&)>;

struct Route {
    enum class Kind { Page, API, Plain };
    std::string_view path;
    Kind kind;
    APIOperation api;    // Kind::API
    PageOperation page;  // Kind::Page and Kind::Plain
};

// A handler: the host guard, then the route whose path matches exactly, or
// `other` for every path that no route takes.
RequestHandler guardedHandler(std::vector<Route> routes, PageOperation other);

// The JSON answer of an operation's outcome: an error's text, never its
// detail.
HTTPReply apiReply(const Answer& answer);

// Writes an error's detail to standard error as one line, after the path of
// the request that met it. The envelope does so for every failed operation
// that has a detail.
void reportDetail(std::string_view path, std::string_view detail);
