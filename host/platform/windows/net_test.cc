// The server's sockets on Windows, over a loopback connection.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform.h"

namespace {

// A listener on 127.0.0.1 at the port (0: a free one), as the server makes
// its own; the port it took.
std::optional<platform::Socket> listener(int& port) {
    platform::prepareProcess();
    auto s = platform::listenLoopback(port);
    if (!s) return std::nullopt;
    std::string ip;
    // The port goes in as the one wanted and comes out as the one bound, so a caller passing 0
    // learns where to connect.
    platform::socketAddress(*s, true, ip, port);
    return *s;
}

SOCKET connectTo(int port) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<u_short>(port));
    return ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? s : INVALID_SOCKET;
}

}  // namespace

TEST(Sockets, CarryBytesBothWaysAndTellTheEnd) {
    int port = 0;
    auto listening = listener(port);
    ASSERT_TRUE(listening);
    ASSERT_GT(port, 0);
    // The system completes the connection from the listener's backlog, so one thread can connect
    // first and accept afterwards.
    SOCKET client = connectTo(port);
    ASSERT_NE(client, INVALID_SOCKET);
    auto server = platform::acceptConnection(*listening);
    ASSERT_TRUE(server);
    platform::sendImmediately(*server);

    std::string ip;
    int peerPort = 0;
    // false asks for the other end: the client's address, with the port the system gave it.
    platform::socketAddress(*server, false, ip, peerPort);
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_GT(peerPort, 0);
    int localPort = 0;
    platform::socketAddress(*server, true, ip, localPort);
    EXPECT_EQ(localPort, port);

    // Pieces leave as one stream, empty ones and all.
    ASSERT_TRUE(platform::sendAll(client, {"GET / ", "", "HTTP/1.1\r\n", "\r\n"}));
    // A missing byte then fails the test after five seconds instead of hanging it.
    platform::limitReceive(*server, 5000);
    std::string request;
    char buffer[64];
    // 18 is 6 + 10 + 2, the sizes of the pieces that are not empty; one receive may return fewer.
    while (request.size() < 18) {
        long n = platform::receive(*server, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        request.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(request, "GET / HTTP/1.1\r\n\r\n");
    // A negative limit removes the timeout again.
    platform::limitReceive(*server, -1);

    // A large answer goes out whole while the other end reads it.
    std::string big(1 << 20, 'z');
    std::string got;
    // The reader has to run during the send: two megabytes can outgrow the socket buffers, and
    // sendAll would then block with nobody reading.
    std::thread readAll([&] {
        char chunk[65536];
        for (long n; (n = platform::receive(client, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<size_t>(n));
    });
    // 5 + 1048576 + (1048576 - 5) bytes, exactly twice the size of big. The pieces are also larger
    // than one send need take.
    EXPECT_TRUE(platform::sendAll(*server, {"head ", big, std::string_view(big).substr(5)}));
    // Must come before the join: the reader's loop ends only when the stream does.
    platform::closeConnection(*server);
    readAll.join();
    EXPECT_EQ(got.size(), 2 * big.size()) << "the end of the stream comes after every byte";
    EXPECT_TRUE(got.starts_with("head zzz"));

    // Writing to a connection the other end has dropped (as a closed window
    // drops it) fails, and nothing more.
    SOCKET second = connectTo(port);
    ASSERT_NE(second, INVALID_SOCKET);
    auto accepted = platform::acceptConnection(*listening);
    ASSERT_TRUE(accepted);
    // Lingering switched on with zero seconds makes closesocket reset the connection instead of
    // ending it in order.
    linger abort{1, 0};
    ::setsockopt(second, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
    ::closesocket(second);
    bool failed = false;
    // The first sends may still succeed, before the reset is noticed, so it tries until one fails.
    for (int i = 0; i < 100 && !failed; ++i) failed = !platform::sendAll(*accepted, {big});
    EXPECT_TRUE(failed);
    platform::closeConnection(*accepted);
    platform::closeConnection(client);
    platform::closeConnection(*listening);
}

TEST(Sockets, AReceiveWaitsNoLongerThanItsLimit) {
    int port = 0;
    auto listening = listener(port);
    ASSERT_TRUE(listening);
    SOCKET client = connectTo(port);
    ASSERT_NE(client, INVALID_SOCKET);
    auto server = platform::acceptConnection(*listening);
    ASSERT_TRUE(server);
    platform::limitReceive(*server, 100);
    char buffer[16];
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_LT(platform::receive(*server, buffer, sizeof buffer), 0) << "nothing came";
    // Shows that the receive really waited and did not fail at once; 10 ms are left for timer
    // tolerance.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));
    platform::closeConnection(*server);
    platform::closeConnection(client);
    platform::closeConnection(*listening);
}

TEST(Sockets, APortInUseCannotBeTakenByASecondListener) {
    int port = 0;
    auto first = listener(port);
    ASSERT_TRUE(first);
    // port now holds the number the first listener was given, so this asks for that very one and
    // not for a free one.
    auto second = platform::listenLoopback(port);
    EXPECT_FALSE(second) << "the port is the first listener's alone";
    if (second) platform::closeConnection(*second);
    else EXPECT_FALSE(second.error().detail.empty());
    // The first listener must be closed before the port is asked for again; no connection was ever
    // made through it.
    platform::closeConnection(*first);
    auto again = platform::listenLoopback(port);
    EXPECT_TRUE(again) << "a port let go is free again";
    if (again) platform::closeConnection(*again);
}
