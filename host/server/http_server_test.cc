#include "http_server.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform.h"

namespace {

// A server on a free port, serving on a thread of its own for the rest of
// the test program (it has no way to stop). The process is prepared as the
// program prepares it (Windows: its sockets are started).
int serving(RequestHandler handler) {
    platform::prepareProcess();
    auto* server = new HTTPServer;
    auto port = server->listen(0);
    if (!port) return 0;
    std::thread([server, handler = std::move(handler)] { server->serve(handler); }).detach();
    return *port;
}

platform::HTTPAnswer get(int port, const std::string& path, std::vector<std::string> headers = {}) {
    platform::HTTPCall call;
    call.url = "http://127.0.0.1:" + std::to_string(port) + path;
    call.headers = std::move(headers);
    auto answer = platform::http(call);
    return answer ? *answer : platform::HTTPAnswer{};
}

}  // namespace

TEST(HTTPServer, ARouteThatThrowsEndsItsOwnConnectionOnly) {
    int port = serving([](const HTTPRequest& request) {
        if (request.path() == "/memory") throw std::bad_alloc();
        if (request.path() == "/length") throw std::length_error("too long");
        if (request.path() == "/other") throw 7;
        HTTPReply reply;
        reply.body = "fine";
        return reply;
    });
    ASSERT_GT(port, 0);
    for (const char* path : {"/memory", "/length", "/other"}) {
        auto failed = get(port, path);
        EXPECT_EQ(failed.status, 500) << path;
        EXPECT_EQ(failed.body, "internal error\n") << path;
        auto next = get(port, "/");
        EXPECT_EQ(next.status, 200) << "after " << path;
        EXPECT_EQ(next.body, "fine");
    }
}

TEST(HTTPServer, AnOversizedHeaderIsRefusedAndTheServerGoesOn) {
    int port = serving([](const HTTPRequest&) { return HTTPReply::noContent(); });
    ASSERT_GT(port, 0);
    // A field name of 100 KB made the parser throw out of the connection's thread.
    EXPECT_EQ(get(port, "/", {std::string(100'000, 'X') + ": 1"}).status, 431);
    EXPECT_EQ(get(port, "/", {"X: " + std::string(100'000, 'v')}).status, 431);
    EXPECT_EQ(get(port, "/").status, 204);
}
