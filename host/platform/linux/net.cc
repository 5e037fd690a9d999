// The platform interface on Linux: the server's sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform.h"

namespace platform {
namespace {

// Carries the server's TCP traffic over IPv4 sockets, each handle being a file descriptor number
// in another type. A listener bound to the loopback address yields connections, which are then
// read with an optional time limit and written in gathered pieces. Calls interrupted by a signal
// are repeated here, so callers see only data, an end or a real failure. Nothing closes a socket
// by itself except a failed listen; whoever holds a handle must close it once.
int fd(Socket s) { return static_cast<int>(s); }

}  // namespace

// A negative limit waits forever, and 1500 becomes 1 second and 500000 microseconds.
void limitReceive(Socket socket, int timeoutMs) {
    timeval limit{};  // zero: without limit
    if (timeoutMs >= 0) {
        limit.tv_sec = timeoutMs / 1000;
        limit.tv_usec = (timeoutMs % 1000) * 1000;
        if (timeoutMs == 0) limit.tv_usec = 1;  // zero would mean no limit
    }
    ::setsockopt(fd(socket), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// Returns the bytes read, 0 when the other end has finished sending, or a negative number on
// failure, which includes a passed time limit.
long receive(Socket socket, char* into, std::size_t size) {
    for (;;) {
        ssize_t n = ::recv(fd(socket), into, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

bool sendAll(Socket socket, std::initializer_list<std::string_view> pieces) {
    const std::string_view* piece = pieces.begin();
    const std::string_view* end = pieces.end();
    std::size_t offset = 0;  // into *piece: the first byte not yet sent
    for (;;) {
        // Steps over finished and empty pieces, so the piece below has at least one unsent byte
        // and the message is not empty.
        while (piece != end && offset == piece->size()) {
            ++piece;
            offset = 0;
        }
        if (piece == end) return true;
        std::array<iovec, 8> iov;
        std::size_t count = 0;
        // Gathers up to 8 non-empty pieces for one call; the rest wait for the next round. Only
        // the first can be partly sent, so only it skips bytes.
        for (const std::string_view* p = piece; p != end && count < iov.size(); ++p) {
            std::size_t skip = p == piece ? offset : 0;
            if (p->size() > skip) iov[count++] = {const_cast<char*>(p->data() + skip), p->size() - skip};
        }
        msghdr message{};
        message.msg_iov = iov.data();
        message.msg_iovlen = count;
        ssize_t n = ::sendmsg(fd(socket), &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The kernel may stop inside a piece. If 8 bytes of "GET / ", "" and "HTTP/1.1" were
        // taken, 6 finish the first, the empty one takes 0, and the third goes on at offset 2.
        for (auto left = static_cast<std::size_t>(n); left > 0;) {
            std::size_t take = std::min(left, piece->size() - offset);
            offset += take;
            left -= take;
            if (offset == piece->size() && left > 0) {
                ++piece;
                offset = 0;
            }
        }
    }
}

void socketAddress(Socket socket, bool local, std::string& ip, int& port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int r = local ? ::getsockname(fd(socket), reinterpret_cast<sockaddr*>(&a), &len)
                  : ::getpeername(fd(socket), reinterpret_cast<sockaddr*>(&a), &len);
    // On failure, ip and port keep the values the caller gave them.
    if (r != 0 || a.sin_family != AF_INET) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(a.sin_port);
}

void sendImmediately(Socket socket) {
    int yes = 1;
    ::setsockopt(fd(socket), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

// Port 0 lets the system choose a free one; socketAddress with local set tells which.
SystemResult<Socket> listenLoopback(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return systemFail(std::strerror(errno));
    // SO_REUSEADDR only: a second copy must fail to take a port in use.
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, SOMAXCONN) != 0) {
        // The reason is copied before close, which may change errno.
        std::string why = std::strerror(errno);
        ::close(s);
        return systemFail(why);
    }
    return Socket{s};
}

std::optional<Socket> acceptConnection(Socket listener) {
    for (;;) {
        int c = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) return Socket{c};
        switch (errno) {
            // These concern a single connection or call, not the listener, so accepting goes on.
            case EINTR: case ECONNABORTED: case EPROTO: case EPERM:
                continue;
            // Descriptors or memory ran out. The pause gives other connections time to end and
            // keeps the loop from spinning.
            case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM:
                ::usleep(10'000);
                continue;
            default:
                return std::nullopt;
        }
    }
}

// The other end reads an end after the last byte, while this side can still receive.
void finishSending(Socket socket) { ::shutdown(fd(socket), SHUT_WR); }

// Shutdown comes first because it wakes a thread still blocked on the socket, which close alone
// does not. Afterwards the number may be given to a new descriptor, so the handle must not be used
// again.
void closeConnection(Socket socket) {
    ::shutdown(fd(socket), SHUT_RDWR);
    ::close(fd(socket));
}

}  // namespace platform
