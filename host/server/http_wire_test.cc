#include "http_wire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

using namespace std::literals;

namespace {

// A connection's bytes from memory, handed over `step` bytes at a time.
struct Source {
    std::string bytes;
    size_t step = 1 << 20;
    size_t at = 0;
    ReadBytes reader() {
        return [this](char* into, size_t size, int) -> long {
            size_t n = std::min({size, step, bytes.size() - at});
            std::memcpy(into, bytes.data() + at, n);
            at += n;
            return static_cast<long>(n);
        };
    }
};

const std::string host = "Host: h\r\n";

}  // namespace

TEST(RequestReader, ReadsRequestsInTurnWhateverPiecesTheyArriveIn) {
    for (size_t step : {1u, 3u, 7u, 1u << 20}) {
        Source src{"PATCH /a%20b?x=1&job=a%2Bb+c&job=2&flag HTTP/1.1\r\n" + host + "X-Token: t\t\r\nContent-Length: 3\r\n\r\nabc" +
                       "POST /c HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n2;ext=1\r\nde\r\n1\r\nf\r\n0\r\nTrail: x\r\n\r\n" +
                       "GET /d HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
                   step};
        RequestReader r(src.reader());
        ASSERT_EQ(r.next(true), RequestReader::Head::Ready) << step;
        EXPECT_EQ(r.method(), "PATCH");
        EXPECT_EQ(r.path(), "/a b");
        EXPECT_EQ(r.query("job"), "a+b c");
        EXPECT_EQ(r.query("flag"), "");
        EXPECT_EQ(r.query("none"), "");
        EXPECT_EQ(r.header("x-token"), "t");
        EXPECT_EQ(r.header("Missing"), "");
        EXPECT_TRUE(r.hasBody());
        EXPECT_EQ(r.body(10), "abc");
        EXPECT_EQ(r.body(10), "abc");  // read once, kept
        EXPECT_TRUE(r.keepAlive());
        EXPECT_FALSE(r.spent());

        ASSERT_EQ(r.next(false), RequestReader::Head::Ready);
        EXPECT_EQ(r.path(), "/c");
        EXPECT_EQ(r.body(10), "def");

        ASSERT_EQ(r.next(false), RequestReader::Head::Ready);
        EXPECT_EQ(r.method(), "GET");
        EXPECT_FALSE(r.hasBody());
        EXPECT_EQ(r.body(10), "");
        EXPECT_FALSE(r.keepAlive());
        EXPECT_EQ(r.next(false), RequestReader::Head::Closed);
    }
}

TEST(RequestReader, BodyOverTheLimitIsReadToItsEndAndDropped) {
    Source src{"POST / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n12345" + "POST / HTTP/1.1\r\n" + host +
               "Transfer-Encoding: chunked\r\n\r\n3\r\n123\r\n3\r\n456\r\n0\r\n\r\n" + "GET /next HTTP/1.1\r\n" + host + "\r\n"};
    RequestReader r(src.reader());
    ASSERT_EQ(r.next(true), RequestReader::Head::Ready);
    EXPECT_EQ(r.body(4), std::nullopt);
    EXPECT_FALSE(r.spent());
    ASSERT_EQ(r.next(false), RequestReader::Head::Ready);
    EXPECT_EQ(r.body(5), std::nullopt);
    ASSERT_EQ(r.next(false), RequestReader::Head::Ready);
    EXPECT_EQ(r.path(), "/next");
}

TEST(RequestReader, BrokenOrUnreadBodySpendsTheConnection) {
    {
        Source src{"POST / HTTP/1.1\r\n" + host + "Content-Length: 9\r\n\r\nabc"};
        RequestReader r(src.reader());
        ASSERT_EQ(r.next(true), RequestReader::Head::Ready);
        EXPECT_EQ(r.body(100), std::nullopt);
        EXPECT_TRUE(r.spent());
    }
    {
        Source src{"POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n"};
        RequestReader r(src.reader());
        ASSERT_EQ(r.next(true), RequestReader::Head::Ready);
        EXPECT_EQ(r.body(100), std::nullopt);
        EXPECT_TRUE(r.spent());
    }
    {
        Source src{"GET / HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}"};
        RequestReader r(src.reader());
        ASSERT_EQ(r.next(true), RequestReader::Head::Ready);
        EXPECT_TRUE(r.spent());  // the body was never asked for
    }
}

TEST(RequestReader, EndlessChunkLineIsNotBufferedWithoutLimit) {
    Source src{"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n1;a=" + std::string(3 * headerByteLimit, 'b'),
               16384};
    RequestReader r(src.reader());
    ASSERT_EQ(r.next(true), RequestReader::Head::Ready);
    EXPECT_EQ(r.body(100), std::nullopt);
    EXPECT_TRUE(r.spent());
    EXPECT_LT(src.at, 2 * headerByteLimit);  // gave up long before the end
}

TEST(RequestReader, RefusesHeadsOutsideTheRules) {
    const std::string cases[] = {
        "GET / HTTP/1.1\r\nHost: h\0x\r\n\r\n"s,
        "GET / HTTP/1.1\r\nHost: h\0\r\n\r\n"s,
        "GET / HTTP/1.1\r\nHost: h\r\nX: a\rb\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\nX: b\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nX: a\r\n b\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na",
        "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 1, 1\r\n\r\na",
        "GET / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: identity\r\nContent-Length: 1\r\n\r\na",
        "GET / HTTP/1.1\r\nHost: h\r\nHost: h\r\n\r\n",
        "GET /\r\n\r\n",
        "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",
    };
    for (const auto& bytes : cases) {
        Source src{bytes};
        RequestReader r(src.reader());
        EXPECT_EQ(r.next(true), RequestReader::Head::Refused) << bytes;
        EXPECT_EQ(r.refusal(), 400) << bytes;
    }
    Source fine{"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nX: a\tb\r\n\r\n"};
    RequestReader r(fine.reader());
    EXPECT_EQ(r.next(true), RequestReader::Head::Ready);
}

TEST(RequestReader, RefusesOversizedPartsWithTheirStatusWhateverPiecesTheyArriveIn) {
    const std::string mib(1u << 20, 'a');
    const std::string kb100(100'000, 'a');
    std::string fields;
    for (int i = 0; i < 10'000; ++i) fields += "X-" + std::to_string(i) + ": 1\r\n";
    const std::pair<std::string, int> cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n" + kb100 + ": 1\r\n\r\n", 431},  // the parser throws for names of 64 KiB
        {"GET / HTTP/1.1\r\nHost: h\r\n" + std::string(65'534, 'n') + ": 1\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nHost: h\r\n" + mib + ": 1\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nHost: h\r\nX: " + kb100 + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nHost: h\r\nX: " + mib + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nHost: h\r\n" + fields + "\r\n", 431},
        {"GET /" + mib + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"GET /?q=" + mib + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"GET / HTTP/1.1" + mib + "\r\nHost: h\r\n\r\n", 400},
        {mib + " / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {kb100 + " / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {std::string(methodByteLimit + 1, 'M') + " / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
    };
    for (size_t step : {16384u, 1u << 21}) {
        for (const auto& [bytes, status] : cases) {
            Source src{bytes, step};
            RequestReader r(src.reader());
            EXPECT_EQ(r.next(true), RequestReader::Head::Refused) << bytes.substr(0, 40) << " in pieces of " << step;
            EXPECT_EQ(r.refusal(), status) << bytes.substr(0, 40) << " in pieces of " << step;
        }
    }
    // Just inside the limits: read.
    std::string most;
    for (size_t i = 1; i < headerFieldLimit; ++i) most += "X-" + std::to_string(i) + ": 1\r\n";
    for (const std::string& bytes : {"GET / HTTP/1.1\r\nHost: h\r\n" + most + "\r\n",
                                     std::string(methodByteLimit, 'M') + " /" + std::string(60'000, 't') + " HTTP/1.1\r\nHost: h\r\nX: " +
                                         std::string(65'000, 'v') + "\r\n\r\n"}) {
        Source src{bytes};
        RequestReader r(src.reader());
        EXPECT_EQ(r.next(true), RequestReader::Head::Ready) << bytes.substr(0, 40);
    }
}

TEST(RequestReader, BodiesThatBreakOrOverflowEndTheConnectionAndNothingElse) {
    const std::string mib(1u << 20, '1');
    const std::string chunked = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string cases[] = {
        chunked + mib + "\r\n",                                   // a chunk-size line of 1 MiB
        chunked + "1;" + std::string(1u << 20, 'e') + "\r\na\r\n0\r\n\r\n",  // a chunk extension of 1 MiB
        chunked + "1\r\na\r\n0\r\n" + std::string(100'000, 't') + ": 1\r\n\r\n",  // a trailer name the parser throws for
        chunked + "1\r\na\r\n0\r\nT: " + std::string(100'000, 'v') + "\r\n\r\n",
        chunked + "ffffffffffffffffff\r\n",                          // a size past 64 bits
        "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 100\r\n\r\nshort",   // ends early
    };
    for (const auto& bytes : cases) {
        Source src{bytes + "GET /next HTTP/1.1\r\nHost: h\r\n\r\n", 16384};
        RequestReader r(src.reader());
        ASSERT_EQ(r.next(true), RequestReader::Head::Ready) << bytes.substr(0, 80);
        EXPECT_EQ(r.body(1000), std::nullopt) << bytes.substr(0, 80);
        EXPECT_TRUE(r.spent()) << bytes.substr(0, 80);
    }
}

TEST(RequestReader, HeaderCutShortCloses) {
    Source cut{"GET / HTTP/1.1\r\nHo"};
    RequestReader c(cut.reader());
    EXPECT_EQ(c.next(true), RequestReader::Head::Closed);
}

TEST(AnswerHead, EachHeaderOnceAndFramingByTheServer) {
    HTTPReply reply;
    reply.status = 200;
    reply.contentType = "text/plain";
    reply.headers = {{"Cache-Control", "no-store"}, {"cache-control", "again"}, {"Content-Type", "x"},
                     {"Connection", "keep-alive"}, {"Content-Length", "1"}, {"X-Bad", "a\r\nSet-Cookie: x"}};
    EXPECT_EQ(answerHead(reply, 12, true),
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: no-store\r\nContent-Length: 12\r\n"
              "Connection: close\r\n\r\n");
    EXPECT_EQ(answerHead(HTTPReply::noContent(), 0, false), "HTTP/1.1 204 No Content\r\n\r\n");
}
