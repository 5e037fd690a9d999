// The platform interface on Windows: the server's sockets (Winsock, started
// by prepareProcess).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <string>

#include "platform.h"
#include "win.h"

namespace platform {
namespace {

SOCKET handle(Socket s) { return static_cast<SOCKET>(s); }

int chunk(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, 1u << 30)); }

}  // namespace

bool waitReadable(Socket socket, int timeoutMs) {
    WSAPOLLFD p{handle(socket), POLLRDNORM, 0};
    return ::WSAPoll(&p, 1, timeoutMs) > 0;
}

long receive(Socket socket, char* into, std::size_t size) {
    int n = ::recv(handle(socket), into, chunk(size), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

bool sendAll(Socket socket, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        int n = ::send(handle(socket), bytes + done, chunk(size - done), 0);
        if (n == SOCKET_ERROR) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void socketAddress(Socket socket, bool local, std::string& ip, int& port) {
    sockaddr_in a{};
    int len = sizeof a;
    int r = local ? ::getsockname(handle(socket), reinterpret_cast<sockaddr*>(&a), &len)
                  : ::getpeername(handle(socket), reinterpret_cast<sockaddr*>(&a), &len);
    if (r != 0 || a.sin_family != AF_INET) return;
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text)) return;
    ip = text;
    port = ntohs(a.sin_port);
}

void sendImmediately(Socket socket) {
    BOOL yes = TRUE;
    ::setsockopt(handle(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&yes), sizeof yes);
}

Result<Socket> listenLoopback(int port) {
    // Not inherited by programs started later (which are handed nothing
    // anyway): the port must be free when this process ends.
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return fail(win::systemText(static_cast<DWORD>(::WSAGetLastError())));
    // No option: Windows's SO_REUSEADDR would let this socket take a port
    // another listener holds (a second copy must fail there and find the
    // first), and SO_EXCLUSIVEADDRUSE would keep the port from a copy taking
    // over while connections of the one that ended still wind down. Without
    // either, a port in use is refused and one left by an ended copy is free.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<u_short>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s, SOMAXCONN) != 0) {
        std::string why = win::systemText(static_cast<DWORD>(::WSAGetLastError()));
        ::closesocket(s);
        return fail(why);
    }
    return static_cast<Socket>(s);
}

std::optional<Socket> acceptConnection(Socket listener) {
    for (;;) {
        SOCKET c = ::accept(handle(listener), nullptr, nullptr);
        if (c != INVALID_SOCKET) {
            ::SetHandleInformation(reinterpret_cast<HANDLE>(c), HANDLE_FLAG_INHERIT, 0);
            return static_cast<Socket>(c);
        }
        switch (::WSAGetLastError()) {
            case WSAEINTR: case WSAECONNRESET: case WSAECONNABORTED: case WSAEWOULDBLOCK:
                continue;
            case WSAEMFILE: case WSAENOBUFS:
                ::Sleep(10);
                continue;
            default:
                return std::nullopt;
        }
    }
}

void closeConnection(Socket socket) {
    ::shutdown(handle(socket), SD_BOTH);
    ::closesocket(handle(socket));
}

}  // namespace platform
