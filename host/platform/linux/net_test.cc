// The server's sockets on Linux, over a loopback connection.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform.h"

namespace {

// A listener on 127.0.0.1 at a free port, as the server makes its own; the
// port it took.
std::optional<platform::Socket> listener(int& port) {
    platform::prepareProcess();
    // Port 0 takes whichever port is free, so tests can run beside each other or a running server;
    // the number is then read back from the socket.
    auto s = platform::listenLoopback(0);
    if (!s) return std::nullopt;
    std::string ip;
    platform::socketAddress(*s, true, ip, port);
    return *s;
}

// Makes the client end with plain system calls, so a fault in the platform's own functions cannot
// hide in it. Returns -1 when the connection fails.
int connectTo(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? s : -1;
}

}  // namespace

TEST(Sockets, PiecesLeaveAsOneStreamAndTheEndComesAfterThem) {
    int port = 0;
    auto listening = listener(port);
    ASSERT_TRUE(listening);
    int client = connectTo(port);
    ASSERT_GE(client, 0);
    auto server = platform::acceptConnection(*listening);
    ASSERT_TRUE(server);

    ASSERT_TRUE(platform::sendAll(client, {"GET / ", "", "HTTP/1.1\r\n", "\r\n"}));
    std::string request;
    char buffer[64];
    // The pieces add up to 6 + 0 + 10 + 2 = 18 bytes. A stream keeps no piece borders, so they may
    // arrive over several receives.
    while (request.size() < 18) {
        long n = platform::receive(*server, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        request.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(request, "GET / HTTP/1.1\r\n\r\n");

    // More than the connection holds at once, in more pieces than one call
    // takes: the rest follows, in order, while the other end reads.
    std::string big(1 << 20, 'z');
    // A different first byte sets the whole text apart from the part starting at 1, so a wrong
    // offset shows in the comparison.
    big[0] = 'a';
    std::string got;
    // Sending blocks once the socket buffers are full, so the reading needs its own thread; in one
    // thread both would wait forever.
    std::thread readAll([&] {
        char chunk[65536];
        for (long n; (n = platform::receive(client, chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<size_t>(n));
    });
    std::string_view b(big);
    // The first call can hold just the eight digits, since empty pieces take no place. The two
    // large pieces then force partial sends, where the offset must carry over from one call to the
    // next.
    EXPECT_TRUE(platform::sendAll(*server, {"1", "", "2", "3", "4", "5", "6", "7", "8", b, "9", b.substr(1), "0"}));
    // Closing ends the reader's loop with a 0 after the last byte, so it must come before the
    // join.
    platform::closeConnection(*server);
    readAll.join();
    EXPECT_EQ(got, "12345678" + big + "9" + big.substr(1) + "0");
    platform::closeConnection(client);
    platform::closeConnection(*listening);
}

TEST(Sockets, AReceiveWaitsNoLongerThanItsLimitAndWithoutOneForBytes) {
    int port = 0;
    auto listening = listener(port);
    ASSERT_TRUE(listening);
    int client = connectTo(port);
    ASSERT_GE(client, 0);
    auto server = platform::acceptConnection(*listening);
    ASSERT_TRUE(server);
    char buffer[16];
    platform::limitReceive(*server, 100);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_LT(platform::receive(*server, buffer, sizeof buffer), 0) << "nothing came";
    // The bound lies a little under the 100 ms limit to allow for timer rounding. It shows that
    // the receive really waited and did not fail at once.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(90));

    // Without a limit it waits as long as the bytes take.
    platform::limitReceive(*server, -1);
    std::thread later([&] {
        // The byte comes after 200 ms, twice the earlier limit, so a limit still in force would
        // make the receive below fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        platform::sendAll(client, {"x"});
    });
    EXPECT_EQ(platform::receive(*server, buffer, sizeof buffer), 1);
    later.join();
    platform::closeConnection(*server);
    platform::closeConnection(client);
    platform::closeConnection(*listening);
}

TEST(Sockets, WritingToAConnectionTheOtherEndDroppedFailsAndNothingMore) {
    int port = 0;
    auto listening = listener(port);
    ASSERT_TRUE(listening);
    int client = connectTo(port);
    ASSERT_GE(client, 0);
    auto accepted = platform::acceptConnection(*listening);
    ASSERT_TRUE(accepted);
    // Lingering for zero seconds makes close drop the connection with a reset instead of ending it
    // in order, as a client that crashed might.
    linger abort{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(client);
    std::string big(1 << 20, 'z');
    bool failed = false;
    // A send can succeed while the system merely buffers the bytes, so several tries are allowed,
    // with an upper bound so that the test ends. The failure must come back as false; a SIGPIPE
    // would end the whole test program.
    for (int i = 0; i < 100 && !failed; ++i) failed = !platform::sendAll(*accepted, {"head", big});
    EXPECT_TRUE(failed);
    platform::closeConnection(*accepted);
    platform::closeConnection(*listening);
}
