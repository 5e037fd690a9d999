// The loopback HTTP/1.1 server. Each connection is served on a thread of its
// own, so a request that waits (a PDF print waiting for a window to load a
// page) never starves idle keep-alive connections. Reading a request's header
// is limited to 10 seconds; nothing else has a time limit. The request handler
// runs on the connection's thread and may be called from many threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "result.h"

// One request as the routes see it, made by the server for one call of the
// handler. The HTTP library behind the server shows nowhere else.
class HTTPRequest {
public:
    virtual ~HTTPRequest() = default;
    virtual const std::string& method() const = 0;
    virtual const std::string& path() const = 0;
    virtual std::string header(const std::string& name) const = 0;  // empty when missing
    virtual std::string query(const std::string& name) const = 0;   // first value, empty when missing
    // The whole body, read on first call. Empty optional when the body is
    // longer than `limit` bytes or could not be read.
    virtual std::optional<std::string> body(size_t limit) const = 0;
};

// One answer. `shared` lets a page held in memory go out without a copy.
struct HTTPReply {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::shared_ptr<const std::string> shared;

    static HTTPReply plainError(int status, std::string_view text);
    static HTTPReply noContent();
};

using RequestHandler = std::function<HTTPReply(const HTTPRequest&)>;

class HTTPServer {
public:
    HTTPServer();
    ~HTTPServer();
    HTTPServer(const HTTPServer&) = delete;
    HTTPServer& operator=(const HTTPServer&) = delete;

    // Takes the port on 127.0.0.1 (0: any free port). Gives the port taken.
    SystemResult<int> listen(int port);
    // Serves connections until the server fails; gives only then.
    void serve(RequestHandler handler);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
