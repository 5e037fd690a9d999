// HTTP through the system's stack (WinHTTP), against a small server on the
// loopback interface: statuses, the size cap, bodies read only for the status
// asked for, redirects, headers and bodies sent, and the limit of the whole
// exchange.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"

namespace {

// Answers each connection on a thread of its own by the path it asks for.
class LoopbackServer {
public:
    LoopbackServer() {
        // Starts Winsock; the socket call below would fail without it.
        platform::prepareProcess();
        listening_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // sin_port stays zero, so bind picks a free port and servers in separate test runs do not
        // collide.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listening_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listening_, SOMAXCONN);
        std::string ip;
        // Reads back the port that bind chose, which url() puts into every address; the ip is
        // filled in only because the call asks for it.
        platform::socketAddress(listening_, true, ip, port_);
        accepting_ = std::thread([this] {
            for (;;) {
                // Blocks until a client comes or the destructor closes the listening socket; the
                // failed accept then ends this thread.
                SOCKET s = ::accept(listening_, nullptr, nullptr);
                if (s == INVALID_SOCKET) return;
                // Only this thread appends to the vector, and the destructor walks it after
                // joining this thread, so it needs no lock.
                connections_.emplace_back([this, s] { answer(s); });
            }
        });
    }
    ~LoopbackServer() {
        // The order matters: the flag releases the connections held open, closing the socket wakes
        // accept, and the accepting thread is joined before the vector is walked because it may
        // still be adding to it.
        done_ = true;
        ::closesocket(listening_);
        accepting_.join();
        for (auto& t : connections_) t.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void answer(SOCKET s) {
        std::string request;
        char buffer[4096];
        size_t end;
        // A request may arrive in several pieces, so this reads on until the blank line after the
        // headers; end stays npos if the client leaves before that.
        while ((end = request.find("\r\n\r\n")) == std::string::npos) {
            int n = ::recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        if (auto at = request.find("Content-Length: "); at != std::string::npos && end != std::string::npos) {
            // 16 is the length of "Content-Length: "; stoul stops by itself at the carriage return
            // after the digits.
            size_t length = std::stoul(request.substr(at + 16));
            // The body starts four bytes past end, after the blank line: for "{}" the loop stops
            // once end + 6 bytes are there.
            while (request.size() < end + 4 + length) {
                int n = ::recv(s, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
        }
        // "POST /echo HTTP/1.1" becomes "/echo HTTP/1.1" here and "/echo" on the next line. An
        // empty request gives an empty path, which gets no reply and is just closed.
        std::string path = request.substr(request.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        // Each line in more must bring its own line end, since the blank line that closes the
        // headers follows it directly.
        auto reply = [&](const std::string& status, const std::string& body, const std::string& more = "") {
            std::string text = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nConnection: close\r\n" + more + "\r\n" + body;
            ::send(s, text.data(), static_cast<int>(text.size()), 0);
        };
        if (path == "/ok") reply("200 OK", "hello world");
        else if (path == "/missing") reply("404 Not Found", "not here");
        else if (path == "/redirect") reply("302 Found", "", "Location: /ok\r\n");
        else if (path == "/echo") reply("200 OK", request);
        else if (path == "/slow") {
            // Promises 100 bytes and sends five, so the client is left waiting in the middle of
            // the body.
            std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nbegun";
            ::send(s, start.data(), static_cast<int>(start.size()), 0);
        }
        // "/slow" and "/silent" hold the connection open until the test ends.
        if (path == "/slow" || path == "/silent")
            while (!done_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::closesocket(s);
    }

    SOCKET listening_;
    int port_ = 0;
    // Atomic because the connection threads poll it while the destructor sets it.
    std::atomic<bool> done_ = false;
    std::thread accepting_;
    std::vector<std::thread> connections_;
};

platform::HTTPCall get(const std::string& url) {
    platform::HTTPCall call;
    call.url = url;
    call.limit = std::chrono::seconds(10);
    return call;
}

}  // namespace

TEST(HTTP, StatusesBodiesAndTheSizeCap) {
    LoopbackServer server;
    auto ok = platform::http(get(server.url("/ok")));
    ASSERT_TRUE(ok) << ok.error().detail;
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "hello world");

    auto capped = get(server.url("/ok"));
    // Five of the eleven bytes: the cap cuts the body short and the call still succeeds.
    capped.maxBody = 5;
    EXPECT_EQ(platform::http(capped)->body, "hello");

    auto missing = get(server.url("/missing"));
    EXPECT_EQ(platform::http(missing)->body, "not here") << "any status's body, unless asked otherwise";
    // 404 is not 200, so the body is left out, while the status is still reported and the call
    // counts as answered.
    missing.bodyOnlyFor = 200;
    auto skipped = platform::http(missing);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->status, 404);
    EXPECT_EQ(skipped->body, "");
}

TEST(HTTP, RedirectsOnlyWhenAsked) {
    LoopbackServer server;
    auto call = get(server.url("/redirect"));
    EXPECT_EQ(platform::http(call)->status, 302);
    // The same call is sent again; the server's Location is only a path, so it is resolved against
    // the address first asked for.
    call.followRedirects = true;
    auto followed = platform::http(call);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "hello world");
}

TEST(HTTP, SendsHeadersAndBody) {
    LoopbackServer server;
    auto call = get(server.url("/echo"));
    call.method = "POST";
    call.body = "{}";
    call.headers = {"X-Token: abc123", "Cache-Control: no-cache"};
    auto echoed = platform::http(call);
    ASSERT_TRUE(echoed);
    // The echoed body is the request as the server received it, so these checks look at the bytes
    // that were really sent.
    EXPECT_TRUE(echoed->body.starts_with("POST /echo HTTP/1.1\r\n")) << echoed->body;
    EXPECT_NE(echoed->body.find("\r\nX-Token: abc123\r\n"), std::string::npos) << echoed->body;
    EXPECT_NE(echoed->body.find("\r\nCache-Control: no-cache\r\n"), std::string::npos) << echoed->body;
    // The body follows the blank line at once and nothing comes after it.
    EXPECT_TRUE(echoed->body.ends_with("\r\n\r\n{}")) << echoed->body;
}

TEST(HTTP, TheLimitCoversTheWholeExchange) {
    LoopbackServer server;
    for (const char* path : {"/silent", "/slow"}) {
        auto call = get(server.url(path));
        call.limit = std::chrono::milliseconds(1500);
        auto started = std::chrono::steady_clock::now();
        auto answer = platform::http(call);
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, std::chrono::seconds(10)) << path;
        // The lower bound shows the call waited for its limit and did not fail early; 100 ms are
        // left for timer tolerance.
        EXPECT_GE(took, std::chrono::milliseconds(1400)) << path;
        if (std::string(path) == "/silent") {
            EXPECT_FALSE(answer) << "no answer came";
        } else {
            ASSERT_TRUE(answer) << "an answer whose body stopped keeps what came: " << answer.error().detail;
            EXPECT_EQ(answer->body, "begun");
        }
    }
    // With no HTTP answer at all, from a port where nothing is expected to listen or for a scheme
    // that is not HTTP, the result is an error and not a status.
    EXPECT_FALSE(platform::http(get("http://127.0.0.1:1/")));
    EXPECT_FALSE(platform::http(get("ftp://127.0.0.1/")));
}
