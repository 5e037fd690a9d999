// HTTP/1.1 on the wire, apart from sockets and threads: reading one request
// after another from a connection's bytes, strictly, and writing the head of
// an answer. The server (http_server.cc) runs these over a socket; tests and
// the fuzz target run them over bytes in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http_server.h"

// Reads at most `size` bytes into `into`, waiting at most `timeoutMs` (-1:
// without limit). Gives their count, 0 at the end of the stream, negative
// when the time passed or the connection failed. It must not throw.
using ReadBytes = std::function<long(char* into, size_t size, int timeoutMs)>;

inline constexpr int headerTimeLimitMs = 10'000;      // the whole header of a request
inline constexpr size_t headerByteLimit = 1u << 20;  // request line and header fields
inline constexpr size_t headerFieldLimit = 100;      // header fields of a request
inline constexpr size_t methodByteLimit = 32;        // the method token
inline constexpr size_t chunkExtensionLimit = 4096;  // the extensions of one chunk of a body

// The requests of one connection in turn. A header is read within 10 seconds
// and 1 MiB from the moment its first byte may arrive; a body has no limit of
// time and is read only when asked for. No bytes make it throw: whatever the
// parser cannot take (by its error or its exception) refuses the request or
// breaks the body.
class RequestReader {
public:
    explicit RequestReader(ReadBytes read);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    enum class Head {
        Ready,    // a request's header is in; its fields may be read
        Closed,   // the connection ended, or its time ran out: close, answer nothing
        Refused,  // malformed or too large: answer `refusal()` and close
    };
    // Reads the next request's header. The first request of a connection has
    // its 10 seconds from the call; a later one from its first byte, however
    // long the connection idles before it.
    Head next(bool first);
    // The status that answers a refused header: 414 for a request line over
    // the byte limit, 431 for header fields over theirs (bytes, a field's
    // name or value, their number), 400 for the rest.
    int refusal() const;

    // The fields of the request last read. Values are the exact bytes that
    // arrived, without the white space around them.
    const std::string& method() const;
    const std::string& path() const;  // the target up to "?", %-escapes decoded
    std::string header(std::string_view name) const;  // the first such field; empty when missing
    std::string query(std::string_view name) const;   // the first value, decoded; empty when missing
    bool keepAlive() const;       // the client lets the connection carry another request
    bool expectsContinue() const;  // "Expect: 100-continue"
    bool hasBody() const;         // a body follows the header (Content-Length above 0, or chunked)

    // Reads the body to its end, keeping at most `limit` bytes. Empty when it
    // is longer (the rest is read and dropped, so the connection stays usable)
    // or when the connection failed or sent a malformed body (a chunk line or
    // trailer over 1 MiB and chunk extensions over 4 KiB included).
    std::optional<std::string> body(size_t limit);
    // True when the connection cannot carry another request after this one:
    // a body left unread or broken.
    bool spent() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The head of an answer: the status line, Content-Type, the reply's own
// headers, Content-Length (none for 204), and "Connection: close" when `close`.
// Each header goes out once (the first of a name wins); a header whose name or
// value holds a line break or another control character is left out.
std::string answerHead(const HTTPReply& reply, size_t bodySize, bool close);

// Whether a request's header keeps to the rules the server holds it to beyond
// the parser's: lines end in CR LF, no control character but a tab, no
// continuation line. `head` is the request line and fields with their line
// ends, up to and including the empty line.
bool strictHeadBytes(std::string_view head);
