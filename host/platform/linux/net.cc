// The platform interface on Linux: the server's sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform.h"

namespace platform {
namespace {

int fd(Socket s) { return static_cast<int>(s); }

}  // namespace

bool waitReadable(Socket socket, int timeoutMs) {
    pollfd p{fd(socket), POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

long receive(Socket socket, char* into, std::size_t size) {
    for (;;) {
        ssize_t n = ::recv(fd(socket), into, size, 0);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

bool sendAll(Socket socket, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fd(socket), bytes + done, size - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void socketAddress(Socket socket, bool local, std::string& ip, int& port) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int r = local ? ::getsockname(fd(socket), reinterpret_cast<sockaddr*>(&a), &len)
                  : ::getpeername(fd(socket), reinterpret_cast<sockaddr*>(&a), &len);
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

Result<Socket> listenLoopback(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return fail(std::strerror(errno));
    // SO_REUSEADDR only: a second copy must fail to take a port in use.
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, SOMAXCONN) != 0) {
        std::string why = std::strerror(errno);
        ::close(s);
        return fail(why);
    }
    return Socket{s};
}

std::optional<Socket> acceptConnection(Socket listener) {
    for (;;) {
        int c = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) return Socket{c};
        switch (errno) {
            case EINTR: case ECONNABORTED: case EPROTO: case EPERM:
                continue;
            case EMFILE: case ENFILE: case ENOBUFS: case ENOMEM:
                ::usleep(10'000);
                continue;
            default:
                return std::nullopt;
        }
    }
}

void closeConnection(Socket socket) {
    ::shutdown(fd(socket), SHUT_RDWR);
    ::close(fd(socket));
}

}  // namespace platform
