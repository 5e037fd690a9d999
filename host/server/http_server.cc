// The server: a listener on the platform's sockets, a thread per connection,
// and on each connection the requests in turn (http_wire.cc reads them and
// writes the answers' heads). Nothing a client sends ends the process: a
// request the reader refuses is answered and its connection closed, and a
// route that throws ends its own connection only.
#include "http_server.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "http_wire.h"
#include "platform.h"

namespace {

// A request as the routes see it: the reader's fields, and the body read on
// first call.
class WireRequest final : public HTTPRequest {
public:
    WireRequest(RequestReader& reader, platform::Socket sock) : reader_(reader), sock_(sock) {}

    const std::string& method() const override { return reader_.method(); }
    const std::string& path() const override { return reader_.path(); }
    std::string header(const std::string& name) const override { return reader_.header(name); }
    std::string query(const std::string& name) const override { return reader_.query(name); }
    std::optional<std::string> body(size_t limit) const override {
        if (reader_.hasBody() && reader_.expectsContinue() && !continued_) {
            continued_ = true;
            platform::sendAll(sock_, {"HTTP/1.1 100 Continue\r\n\r\n"});
        }
        return reader_.body(limit);
    }

private:
    RequestReader& reader_;
    platform::Socket sock_;
    mutable bool continued_ = false;
};

// Sends an answer, head and body in one write from the reply's own memory;
// false when the connection failed.
bool send(platform::Socket sock, const HTTPReply& reply, bool headOnly, bool close) {
    const std::string& body = reply.shared ? *reply.shared : reply.body;
    std::string head = answerHead(reply, body.size(), close);
    if (headOnly || reply.status == 204) return platform::sendAll(sock, {head});
    return platform::sendAll(sock, {head, body});
}

std::string_view refusalText(int status) {
    switch (status) {
        case 414: return "target too long";
        case 431: return "header too large";
        default: return "bad request";
    }
}

// The connection's reads: the reader's time limit is set on the socket only
// when it differs from the one set, so a connection that carries whole
// requests reads each with one receive.
struct SocketReads {
    platform::Socket sock;
    int limit = -1;  // the socket's own: none until set
    long operator()(char* into, size_t size, int timeoutMs) {
        if (timeoutMs != limit) {
            platform::limitReceive(sock, timeoutMs);
            limit = timeoutMs;
        }
        return platform::receive(sock, into, size);
    }
};

// The requests of one connection in turn. True when the server ends the
// connection (after an answer that closes it), false when the client did.
bool serveRequests(platform::Socket sock, const RequestHandler& handler) {
    RequestReader reader(SocketReads{sock});
    for (bool first = true;; first = false) {
        auto head = reader.next(first);
        if (head == RequestReader::Head::Closed) return false;
        if (head == RequestReader::Head::Refused) {
            send(sock, HTTPReply::plainError(reader.refusal(), refusalText(reader.refusal())), false, true);
            return true;
        }
        WireRequest request(reader, sock);
        HTTPReply reply = handler(request);
        bool close = !reader.keepAlive() || reader.spent();
        if (!send(sock, reply, reader.method() == "HEAD", close)) return false;
        if (close) return true;
    }
}

// Ends a connection whose client may still be sending (a refused header, a
// body left unread): the answer is followed by the end of the stream, and
// what still comes is read and dropped for a moment, because closing with
// bytes unread resets the connection, and a reset can reach the client before
// it has read the answer.
void closeAfterAnswer(platform::Socket sock) {
    using Clock = std::chrono::steady_clock;
    platform::finishSending(sock);
    auto deadline = Clock::now() + std::chrono::seconds(2);
    char scrap[16384];
    for (size_t dropped = 0; dropped < (4u << 20);) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        platform::limitReceive(sock, static_cast<int>(left));
        long n = platform::receive(sock, scrap, sizeof scrap);
        if (n <= 0) break;
        dropped += static_cast<size_t>(n);
    }
    platform::closeConnection(sock);
}

// Ready before it is needed: answering it must not need memory.
constexpr std::string_view internalError =
    "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "X-Content-Type-Options: nosniff\r\nContent-Length: 15\r\nConnection: close\r\n\r\ninternal error\n";

void serveConnection(platform::Socket sock, std::shared_ptr<const RequestHandler> handler) {
    platform::sendImmediately(sock);
    bool ours = true;
    try {
        ours = serveRequests(sock, *handler);
    } catch (const std::exception& e) {
        // A route ran out of memory or met what it did not expect: this
        // connection ends, the others go on.
        std::fprintf(stderr, "zelfira: a request failed: %s\n", e.what());
        platform::sendAll(sock, {internalError});
    } catch (...) {
        std::fputs("zelfira: a request failed\n", stderr);
        platform::sendAll(sock, {internalError});
    }
    if (ours) closeAfterAnswer(sock);
    else platform::closeConnection(sock);
}

}  // namespace

class HTTPServer::Impl {
public:
    std::optional<platform::Socket> listener;
};

HTTPReply HTTPReply::plainError(int status, std::string_view text) {
    HTTPReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.body.assign(text);
    r.body += '\n';
    return r;
}

HTTPReply HTTPReply::noContent() {
    HTTPReply r;
    r.status = 204;
    return r;
}

HTTPServer::HTTPServer() : impl_(std::make_unique<Impl>()) {}
HTTPServer::~HTTPServer() {
    if (impl_->listener) platform::closeConnection(*impl_->listener);
}

SystemResult<int> HTTPServer::listen(int port) {
    auto sock = platform::listenLoopback(port);
    if (!sock) return std::unexpected(sock.error());
    std::string ip;
    int taken = port;
    platform::socketAddress(*sock, true, ip, taken);
    if (impl_->listener) platform::closeConnection(*impl_->listener);
    impl_->listener = *sock;
    return taken;
}

void HTTPServer::serve(RequestHandler handler) {
    if (!impl_->listener) return;
    auto shared = std::make_shared<const RequestHandler>(std::move(handler));
    while (auto sock = platform::acceptConnection(*impl_->listener)) {
        try {
            std::thread(serveConnection, *sock, shared).detach();
        } catch (const std::exception&) {
            // No thread to be had (the system's limit, or memory): this
            // connection is dropped, and the server waits a moment for
            // threads to end before it takes the next.
            platform::closeConnection(*sock);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}
