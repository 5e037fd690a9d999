// The request reader over a connection's bytes: requests in turn, bodies read
// or left, in pieces of the size the first byte gives (a few bytes, or a
// socket's 16 KiB). Inputs run up to 2 MiB, past the header's 1 MiB limit.
// Whatever the bytes, the reader gives a request, a refusal with one of its
// statuses, or the end, and never throws.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "http_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    size_t step = data[0] & 0x40 ? 16384 : 1 + data[0] % 64;
    bool readBodies = data[0] & 0x80;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t at = 0;
    RequestReader reader([&](char* into, size_t room, int) -> long {
        size_t n = std::min({room, step, bytes.size() - at});
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return static_cast<long>(n);
    });
    for (bool first = true;; first = false) {
        auto head = reader.next(first);
        if (head == RequestReader::Head::Refused) {
            int status = reader.refusal();
            if (status != 400 && status != 414 && status != 431) __builtin_trap();
            break;
        }
        if (head != RequestReader::Head::Ready) break;
        (void)reader.header("Host");
        (void)reader.query("job");
        if (reader.method().empty() || reader.method().size() > methodByteLimit) __builtin_trap();
        if (readBodies || !reader.hasBody()) {
            auto body = reader.body(256);
            if (body && body->size() > 256) __builtin_trap();
        }
        HTTPReply reply = HTTPReply::plainError(404, reader.path());
        std::string answer = answerHead(reply, reply.body.size(), !reader.keepAlive());
        if (answer.find("\r\n\r\n") != answer.size() - 4) __builtin_trap();
        if (!reader.keepAlive() || reader.spent()) break;
    }
    return 0;
}
