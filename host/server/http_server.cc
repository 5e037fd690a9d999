// The server on cpp-httplib, extended at its extension points (a thread per
// connection, a connection stream of our own). Another HTTP library would
// replace this file alone.
#include "http_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto headerTimeLimit = std::chrono::seconds(10);
constexpr size_t headerByteLimit = 1 << 20;  // a header larger than this is refused

// Set by a handler that left the body unread: the connection cannot carry
// another request after this one.
thread_local bool closeAfterReply = false;
// Set when one of our handlers answered; when the library answered a request
// on its own (a malformed one), the connection is not trusted further.
thread_local bool answeredByUs = false;
// The method of the request being served when the library was handed "GET"
// in its place; see ConnStream::mapMethod.
thread_local std::string otherMethod;

// Characters of an HTTP token, which a method is.
bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A connection's socket as the protocol library reads and writes it: reads are
// buffered, and while a request's header is read they stop at the header's
// deadline and size limit.
class ConnStream final : public httplib::Stream {
public:
    explicit ConnStream(socket_t sock) : sock_(sock) {}

    // Waits, without a limit, until the next request begins to arrive. For
    // the first request of a connection the header clock starts at once.
    bool awaitRequest(bool first) {
        if (!first) {
            if (start_ == end_ && !waitReadable(-1)) return false;
        }
        headerDeadline_ = Clock::now() + headerTimeLimit;
        inHeader_ = true;
        headerBytes_ = 0;
        lineStart_ = true;
        otherMethod.clear();
        return true;
    }
    void headerDone() { inHeader_ = false; }

    bool is_readable() const override { return start_ < end_ || waitReadable(inHeader_ ? remainingMs() : -1); }
    bool is_writable() const override { return platform::waitWritable(sock_); }

    ssize_t read(char* ptr, size_t size) override {
        if (lineStart_) {
            lineStart_ = false;
            bufferMethod();
            mapMethod();
        }
        if (start_ == end_) {
            if (inHeader_ && headerBytes_ >= headerByteLimit) return -1;
            if (!waitReadable(inHeader_ ? remainingMs() : -1)) return -1;
            long n = platform::receive(sock_, buf_, sizeof buf_);
            if (n <= 0) return n < 0 ? -1 : 0;
            start_ = 0;
            end_ = static_cast<size_t>(n);
            if (inHeader_) headerBytes_ += end_;
        }
        size_t n = std::min(size, end_ - start_);
        std::memcpy(ptr, buf_ + start_, n);
        start_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        return platform::sendAll(sock_, ptr, size) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        platform::socketAddress(sock_, false, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        platform::socketAddress(sock_, true, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    // Reads on, within the header's limits, until the request line's first
    // space is buffered (or 32 bytes without one, or the stream ends).
    void bufferMethod() {
        for (;;) {
            std::string_view have(buf_ + start_, end_ - start_);
            if (have.find(' ') != std::string_view::npos || have.size() >= 32) return;
            if (start_ > 0) {
                std::memmove(buf_, buf_ + start_, end_ - start_);
                end_ -= start_;
                start_ = 0;
            }
            if (!waitReadable(remainingMs())) return;
            long n = platform::receive(sock_, buf_ + end_, sizeof buf_ - end_);
            if (n <= 0) return;
            end_ += static_cast<size_t>(n);
            headerBytes_ += static_cast<size_t>(n);
        }
    }

    // The library takes a fixed list of methods and refuses any other as a
    // malformed request, before our handler could answer it. Every method
    // reaches the route table (pages take any; the API answers 405), so a
    // method outside the few the library treats as we rely on reaches it as
    // "GET", and the handler is given the real one.
    void mapMethod() {
        static constexpr std::string_view passed[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};
        std::string_view have(buf_ + start_, end_ - start_);
        size_t space = have.find(' ');
        if (space == std::string_view::npos || space == 0) return;
        std::string_view method = have.substr(0, space);
        if (std::ranges::find(passed, method) != std::end(passed) || !std::ranges::all_of(method, isTokenChar)) return;
        size_t grow = method.size() < 3 ? 3 - method.size() : 0;
        if (grow > start_ && end_ + grow > sizeof buf_) return;
        otherMethod.assign(method);
        if (grow > start_) {
            std::memmove(buf_ + start_ + grow, buf_ + start_, end_ - start_);
            end_ += grow;
        } else {
            start_ -= grow;
        }
        start_ += method.size() + grow - 3;
        std::memcpy(buf_ + start_, "GET", 3);
    }

    int remainingMs() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(headerDeadline_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    bool waitReadable(int timeoutMs) const { return platform::waitReadable(sock_, timeoutMs); }

    socket_t sock_;
    char buf_[16384];
    size_t start_ = 0, end_ = 0;
    bool inHeader_ = false;
    bool lineStart_ = false;
    size_t headerBytes_ = 0;
    Clock::time_point headerDeadline_{};
};

// A request as the library parsed it; the body is read through `readBody`.
class LibraryRequest final : public HTTPRequest {
public:
    LibraryRequest(const httplib::Request& raw, std::function<std::optional<std::string>(size_t)> readBody)
        : raw_(raw), readBody_(std::move(readBody)) {}

    const std::string& method() const override { return otherMethod.empty() ? raw_.method : otherMethod; }
    const std::string& path() const override { return raw_.path; }
    std::string header(const std::string& name) const override { return raw_.get_header_value(name); }
    std::string query(const std::string& name) const override { return raw_.get_param_value(name); }
    std::optional<std::string> body(size_t limit) const override { return readBody_(limit); }

private:
    const httplib::Request& raw_;
    std::function<std::optional<std::string>(size_t)> readBody_;
};

// One thread per connection, started as the connection is accepted.
class ThreadPerConnection final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { std::thread(std::move(fn)).detach(); }
    void shutdown() override {}
};

}  // namespace

class HTTPServer::Impl final : public httplib::Server {
public:
    Impl() {
        new_task_queue = [] { return new ThreadPerConnection; };
        set_socket_options([](socket_t sock) { platform::reuseAddress(sock); });
        set_keep_alive_timeout(24 * 3600);  // only the figure the Keep-Alive header states
        set_keep_alive_max_count(1u << 30);
    }

    RequestHandler handler;

    // The library listens with a queue of 5; many windows connecting at once
    // would see connections dropped and retried seconds later.
    void widenBacklog() { platform::widenBacklog(svr_sock_); }

private:
    bool process_and_close_socket(socket_t sock) override {
        platform::sendImmediately(sock);
        ConnStream stream(sock);
        bool ok = true;
        for (bool first = true;; first = false) {
            if (!stream.awaitRequest(first)) break;
            bool closed = false;
            closeAfterReply = false;
            answeredByUs = false;
            ok = process_request(stream, false, closed, [&](httplib::Request&) { stream.headerDone(); });
            if (!ok || closed || closeAfterReply || !answeredByUs) break;
        }
        platform::closeConnection(sock);
        return ok;
    }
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

namespace {

// Fills the library's response from ours. Bodies go out through a content
// provider: written straight from our memory, never re-encoded.
void deliver(HTTPReply reply, httplib::Response& res) {
    answeredByUs = true;
    res.status = reply.status;
    for (auto& [name, value] : reply.headers) res.set_header(name, value);
    if (closeAfterReply) res.set_header("Connection", "close");
    if (reply.status == 204) return;
    std::shared_ptr<const std::string> body =
        reply.shared ? std::move(reply.shared) : std::make_shared<const std::string>(std::move(reply.body));
    size_t size = body->size();
    res.set_content_provider(size, reply.contentType,
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

// Reads a body through the library's reader, keeping at most `limit` bytes but
// reading to its end, so the connection stays usable.
std::optional<std::string> readAll(const httplib::ContentReader& reader, size_t limit) {
    std::string body;
    bool over = false;
    bool ok = reader([&](const char* data, size_t n) {
        if (over || body.size() + n > limit) {
            over = true;
            body.clear();
            return true;
        }
        body.append(data, n);
        return true;
    });
    if (!ok || over) return std::nullopt;
    return body;
}

}  // namespace

HTTPServer::HTTPServer() : impl_(std::make_unique<Impl>()) {}
HTTPServer::~HTTPServer() = default;

Result<int> HTTPServer::listen(int port) {
    if (port == 0) {
        int got = impl_->bind_to_any_port("127.0.0.1");
        if (got <= 0) return fail("listen failed");
        impl_->widenBacklog();
        return got;
    }
    if (!impl_->bind_to_port("127.0.0.1", port)) return fail("listen failed");
    impl_->widenBacklog();
    return port;
}

void HTTPServer::serve(RequestHandler handler) {
    impl_->handler = std::move(handler);
    Impl* impl = impl_.get();

    // Requests without a body to read (and methods the library routes
    // nowhere) are answered here, before the library's own routing.
    impl->set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
        // Only these methods have their bodies read by the library.
        static const std::string_view withBodies[] = {"POST", "PUT", "PATCH", "DELETE"};
        bool readsBody = std::find(std::begin(withBodies), std::end(withBodies), req.method) != std::end(withBodies);
        std::string length = req.get_header_value("Content-Length");
        if (!length.empty() && length.find_first_not_of("0123456789") != std::string::npos) {
            closeAfterReply = true;
            deliver(HTTPReply::plainError(400, "bad request"), res);
            return httplib::Server::HandlerResponse::Handled;
        }
        bool hasBody = req.has_header("Transfer-Encoding") || (!length.empty() && length.find_first_not_of('0') != std::string::npos);
        if (readsBody && hasBody) return httplib::Server::HandlerResponse::Unhandled;
        if (hasBody) closeAfterReply = true;  // its body is left unread
        LibraryRequest request(req, [](size_t) { return std::optional<std::string>(std::string()); });
        deliver(impl->handler(request), res);
        return httplib::Server::HandlerResponse::Handled;
    });

    auto withReader = [impl](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
        bool consumed = false;
        std::optional<std::string> cached;
        LibraryRequest request(req, [&](size_t limit) {
            if (!consumed) {
                consumed = true;
                cached = readAll(reader, limit);
            }
            return cached;
        });
        HTTPReply reply = impl->handler(request);
        if (!consumed) closeAfterReply = true;  // the unread body would be taken for the next request
        deliver(std::move(reply), res);
    };
    auto plain = [impl](const httplib::Request& req, httplib::Response& res) {
        LibraryRequest request(req, [&req](size_t limit) {
            return req.body.size() > limit ? std::nullopt : std::optional<std::string>(req.body);
        });
        deliver(impl->handler(request), res);
    };
    impl->Get(".*", plain);
    impl->Options(".*", plain);
    impl->Post(".*", withReader);
    impl->Put(".*", withReader);
    impl->Patch(".*", withReader);
    impl->Delete(".*", withReader);
    impl->listen_after_bind();
}
