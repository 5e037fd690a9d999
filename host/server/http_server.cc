// The server: a listener on the platform's sockets, a thread per connection,
// and on each connection the requests in turn (http_wire.cc reads them and
// writes the answers' heads).
#include "http_server.h"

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
            static constexpr std::string_view go = "HTTP/1.1 100 Continue\r\n\r\n";
            platform::sendAll(sock_, go.data(), go.size());
        }
        return reader_.body(limit);
    }

private:
    RequestReader& reader_;
    platform::Socket sock_;
    mutable bool continued_ = false;
};

// Sends an answer; false when the connection failed. A body goes out from the
// reply's own memory; a small one rides in the head's write.
bool send(platform::Socket sock, const HTTPReply& reply, bool headOnly, bool close) {
    const std::string& body = reply.shared ? *reply.shared : reply.body;
    std::string head = answerHead(reply, body.size(), close);
    if (headOnly || reply.status == 204) return platform::sendAll(sock, head.data(), head.size());
    if (body.size() <= 16384) {
        head += body;
        return platform::sendAll(sock, head.data(), head.size());
    }
    return platform::sendAll(sock, head.data(), head.size()) && platform::sendAll(sock, body.data(), body.size());
}

void serveConnection(platform::Socket sock, std::shared_ptr<const RequestHandler> handler) {
    platform::sendImmediately(sock);
    RequestReader reader([sock](char* into, size_t size, int timeoutMs) -> long {
        if (!platform::waitReadable(sock, timeoutMs)) return -1;
        return platform::receive(sock, into, size);
    });
    for (bool first = true;; first = false) {
        auto head = reader.next(first);
        if (head == RequestReader::Head::Closed) break;
        if (head == RequestReader::Head::Bad) {
            send(sock, HTTPReply::plainError(400, "bad request"), false, true);
            break;
        }
        WireRequest request(reader, sock);
        HTTPReply reply = (*handler)(request);
        bool close = !reader.keepAlive() || reader.spent();
        if (!send(sock, reply, reader.method() == "HEAD", close) || close) break;
    }
    platform::closeConnection(sock);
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

Result<int> HTTPServer::listen(int port) {
    auto sock = platform::listenLoopback(port);
    if (!sock) return fail(sock.error().text);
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
        std::thread(serveConnection, *sock, shared).detach();
    }
}
