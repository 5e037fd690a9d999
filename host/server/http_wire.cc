// Requests are parsed by Boost.Beast's HTTP/1.1 parser, fed from our own
// buffer; this file holds it to four rules the parser leaves open: no
// continuation lines (it would join them), a single Content-Length of digits
// only (it takes equal lists), no Transfer-Encoding beside Content-Length and
// no transfer coding but "chunked" (it passes other codings on as a body
// without length), and one Host field only.
#include "http_wire.h"

#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

#include "chars.h"

namespace http = boost::beast::http;

namespace {

using Clock = std::chrono::steady_clock;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded (a malformed one stays as it is); "+" is a space in a
// query, not in a path.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool strictHeadBytes(std::string_view head) {
    for (size_t i = 0; i < head.size(); ++i) {
        auto c = static_cast<unsigned char>(head[i]);
        if (c == '\r') {
            if (i + 1 >= head.size() || head[i + 1] != '\n') return false;
        } else if (c == '\n') {
            if (i == 0 || head[i - 1] != '\r') return false;
            if (i + 1 < head.size() && (head[i + 1] == ' ' || head[i + 1] == '\t')) return false;  // a continuation line
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            return false;
        }
    }
    return true;
}

class RequestReader::Impl {
public:
    explicit Impl(ReadBytes read) : read_(std::move(read)) {}

    Head next(bool first) {
        refusal_ = 400;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(headerByteLimit));
        // The reader applies the caller's limit, reading on to the end. (Beast 1.74
        // takes boost::none for no limit, then compares with it and refuses every body.)
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        parser_->eager(false);
        parser_->on_chunk_header(extensionLimit_);
        bodyAsked_ = false;
        broken_ = false;
        cached_.reset();
        method_.clear();
        path_.clear();
        target_.clear();
        compact();
        if (!first && buffered() == 0) {
            // An idle keep-alive connection waits without limit for its next request.
            long n = fill(-1);
            if (n <= 0) return Head::Closed;
        }
        auto deadline = Clock::now() + std::chrono::milliseconds(headerTimeLimitMs);
        size_t start = pos_;
        for (;;) {
            if (buffered() > 0) {
                boost::beast::error_code ec;
                auto used = feed(ec);
                if (!used) return refuse(thrown_ ? 431 : 400);
                pos_ += *used;
                if (!ec && parser_->is_header_done()) break;
                if (ec == http::error::header_limit) return refuse(overLimit(start));
                if (ec && ec != http::error::need_more) return refuse(400);
            }
            if (pos_ - start + buffered() > headerByteLimit) return refuse(overLimit(start));
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Head::Closed;
            if (fill(static_cast<int>(left)) <= 0) return Head::Closed;
        }
        if (!strictHeadBytes(std::string_view(buf_.data() + start, pos_ - start))) return refuse(400);
        return checkFields();
    }

    int refusal() const { return refusal_; }

    const std::string& method() const { return method_; }
    const std::string& path() const { return path_; }

    std::string header(std::string_view name) const {
        const auto& msg = parser_->get();
        auto it = msg.find(boost::beast::string_view(name.data(), name.size()));
        if (it == msg.end()) return {};
        return std::string(it->value());
    }

    std::string query(std::string_view name) const {
        size_t q = target_.find('?');
        if (q == std::string::npos) return {};
        std::string_view rest = std::string_view(target_).substr(q + 1);
        while (!rest.empty()) {
            size_t amp = rest.find('&');
            std::string_view pair = rest.substr(0, amp);
            rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
            size_t eq = pair.find('=');
            std::string key = percentDecode(pair.substr(0, eq), true);
            if (key == name) return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
        }
        return {};
    }

    bool keepAlive() const { return parser_->get().keep_alive(); }
    bool expectsContinue() const { return equalFold(header("Expect"), "100-continue"); }
    bool hasBody() const { return !parser_->is_done(); }

    std::optional<std::string> body(size_t limit) {
        if (bodyAsked_) return cached_;
        bodyAsked_ = true;
        std::string out;
        bool over = false;
        parser_->eager(true);
        std::array<char, 65536> scratch;
        while (!parser_->is_done()) {
            auto& b = parser_->get().body();
            b.data = scratch.data();
            b.size = scratch.size();
            b.more = true;
            boost::beast::error_code ec = http::error::need_more;
            if (buffered() > 0) {
                ec = {};
                auto used = feed(ec);
                if (!used) {  // a trailer field the parser cannot hold, or no memory left
                    broken_ = true;
                    return cached_;
                }
                pos_ += *used;
            }
            size_t got = scratch.size() - b.size;
            if (got > 0 && !over) {
                if (out.size() + got > limit) {
                    over = true;
                    std::string().swap(out);
                } else {
                    out.append(scratch.data(), got);
                }
            }
            if (parser_->is_done()) break;
            if (!ec || ec == http::error::need_buffer) continue;
            if (ec != http::error::need_more) {
                broken_ = true;
                return cached_;
            }
            compact();
            // What stays unparsed is a chunk's size line or the trailer: as
            // long as a header at most.
            if (buffered() > headerByteLimit || fill(-1) <= 0) {
                broken_ = true;
                return cached_;
            }
        }
        if (!over) cached_ = std::move(out);
        return cached_;
    }

    bool spent() const { return broken_ || (!bodyAsked_ && hasBody()); }

private:
    size_t buffered() const { return end_ - pos_; }

    Head refuse(int status) {
        refusal_ = status;
        return Head::Refused;
    }

    // Hands the parser what is buffered: the bytes it took. Empty when it
    // threw instead of reporting an error: Beast's fields refuse a name or
    // value of 64 KiB or more with std::length_error (`thrown_` set: too
    // large), and any allocation may fail. Neither may leave the connection's
    // thread.
    std::optional<size_t> feed(boost::beast::error_code& ec) {
        thrown_ = false;
        try {
            return parser_->put(boost::asio::const_buffer(buf_.data() + pos_, buffered()), ec);
        } catch (const std::length_error&) {
            thrown_ = true;
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }

    // The status for a header over a limit of size, from the bytes that came
    // since its start: the fields are too large (431) when the request line
    // has ended, the target is too long (414) when it runs from the method's
    // end to the limit, anything else is malformed.
    int overLimit(size_t start) const {
        std::string_view head(buf_.data() + start, std::min(end_ - start, headerByteLimit));
        if (head.find("\r\n") != std::string_view::npos) return 431;
        size_t methodEnd = head.substr(0, methodByteLimit + 1).find(' ');
        if (methodEnd == std::string_view::npos) return 400;
        return head.find(' ', methodEnd + 1) == std::string_view::npos ? 414 : 400;
    }

    // Drops what the parser has taken, so the buffer holds only what is to come.
    void compact() {
        if (pos_ == 0) return;
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }

    long fill(int timeoutMs) {
        constexpr size_t chunk = 16384;
        // The room grows when it must and is kept: it is not cleared before each read.
        if (buf_.size() < end_ + chunk) buf_.resize(end_ + chunk);
        long n = read_(buf_.data() + end_, chunk, timeoutMs);
        end_ += static_cast<size_t>(std::max(n, 0L));
        return n;
    }

    // The rules beyond the parser's, and the request's method and target.
    Head checkFields() {
        const auto& msg = parser_->get();
        int lengths = 0, codings = 0, hosts = 0;
        size_t fields = 0;
        for (const auto& field : msg) {
            if (++fields > headerFieldLimit) return refuse(431);
            std::string_view name(field.name_string().data(), field.name_string().size());
            std::string_view value(field.value().data(), field.value().size());
            if (equalFold(name, "Content-Length")) {
                if (++lengths > 1 || !allDigits(value)) return refuse(400);
            } else if (equalFold(name, "Transfer-Encoding")) {
                if (++codings > 1 || !equalFold(value, "chunked")) return refuse(400);
            } else if (equalFold(name, "Host")) {
                if (++hosts > 1) return refuse(400);
            }
        }
        if (lengths > 0 && codings > 0) return refuse(400);
        if (msg.method_string().size() > methodByteLimit) return refuse(400);
        method_.assign(msg.method_string().data(), msg.method_string().size());
        target_.assign(msg.target().data(), msg.target().size());
        path_ = percentDecode(std::string_view(target_).substr(0, target_.find('?')), false);
        return Head::Ready;
    }

    // Chunk extensions carry nothing the server reads; a long one breaks the body.
    struct ExtensionLimit {
        void operator()(std::uint64_t, boost::beast::string_view extensions, boost::beast::error_code& ec) const {
            if (extensions.size() > chunkExtensionLimit) ec = http::error::bad_chunk_extension;
        }
    };

    ReadBytes read_;
    std::vector<char> buf_;  // bytes up to end_ came; the parser has taken those before pos_
    size_t end_ = 0;
    size_t pos_ = 0;
    ExtensionLimit extensionLimit_;  // before the parser, which holds it
    std::optional<http::request_parser<http::buffer_body>> parser_;
    std::string method_, path_, target_;
    bool bodyAsked_ = false;
    bool broken_ = false;
    bool thrown_ = false;
    int refusal_ = 400;
    std::optional<std::string> cached_;
};

RequestReader::RequestReader(ReadBytes read) : impl_(std::make_unique<Impl>(std::move(read))) {}
RequestReader::~RequestReader() = default;
RequestReader::Head RequestReader::next(bool first) { return impl_->next(first); }
int RequestReader::refusal() const { return impl_->refusal(); }
const std::string& RequestReader::method() const { return impl_->method(); }
const std::string& RequestReader::path() const { return impl_->path(); }
std::string RequestReader::header(std::string_view name) const { return impl_->header(name); }
std::string RequestReader::query(std::string_view name) const { return impl_->query(name); }
bool RequestReader::keepAlive() const { return impl_->keepAlive(); }
bool RequestReader::expectsContinue() const { return impl_->expectsContinue(); }
bool RequestReader::hasBody() const { return impl_->hasBody(); }
std::optional<std::string> RequestReader::body(size_t limit) { return impl_->body(limit); }
bool RequestReader::spent() const { return impl_->spent(); }

namespace {

std::string_view reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

bool cleanHeaderText(std::string_view s) {
    return std::ranges::none_of(s, [](char c) { auto u = static_cast<unsigned char>(c); return (u < 0x20 && c != '\t') || u == 0x7f; });
}

}  // namespace

std::string answerHead(const HTTPReply& reply, size_t bodySize, bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    head += reason(reply.status);
    head += "\r\n";
    std::vector<std::string_view> written;
    auto add = [&](std::string_view name, std::string_view value) {
        if (name.empty() || !cleanHeaderText(name) || !cleanHeaderText(value)) return;
        if (std::ranges::any_of(written, [&](std::string_view w) { return equalFold(w, name); })) return;
        written.push_back(name);
        head.append(name).append(": ").append(value).append("\r\n");
    };
    // Framing is the server's: a route's own framing headers would be a second copy.
    written = {"Content-Length", "Connection", "Transfer-Encoding"};
    if (reply.status != 204 && !reply.contentType.empty()) add("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers) add(name, value);
    if (reply.status != 204) head += "Content-Length: " + std::to_string(bodySize) + "\r\n";
    if (close) head += "Connection: close\r\n";
    head += "\r\n";
    return head;
}
