// The platform interface on Windows: the server's sockets (Winsock, started
// by prepareProcess).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform.h"
#include "win.h"

namespace platform {
namespace {

SOCKET handle(Socket s) { return static_cast<SOCKET>(s); }

int chunk(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, 1u << 30)); }

}  // namespace

void limitReceive(Socket socket, int timeoutMs) {
    DWORD limit = timeoutMs < 0 ? 0 : std::max<DWORD>(static_cast<DWORD>(timeoutMs), 1);  // zero: without limit
    ::setsockopt(handle(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
}

long receive(Socket socket, char* into, std::size_t size) {
    int n = ::recv(handle(socket), into, chunk(size), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

bool sendAll(Socket socket, std::initializer_list<std::string_view> pieces) {
    const std::string_view* piece = pieces.begin();
    const std::string_view* end = pieces.end();
    std::size_t offset = 0;  // into *piece: the first byte not yet sent
    for (;;) {
        while (piece != end && offset == piece->size()) {
            ++piece;
            offset = 0;
        }
        if (piece == end) return true;
        std::array<WSABUF, 8> bufs;
        DWORD count = 0;
        for (const std::string_view* p = piece; p != end && count < bufs.size(); ++p) {
            std::size_t skip = p == piece ? offset : 0;
            if (p->size() > skip) {
                bufs[count].buf = const_cast<char*>(p->data() + skip);
                bufs[count].len = static_cast<ULONG>(chunk(p->size() - skip));
                ++count;
                if (p->size() - skip > bufs[count - 1].len) break;  // the rest of a huge piece goes next time
            }
        }
        DWORD sent = 0;
        if (::WSASend(handle(socket), bufs.data(), count, &sent, 0, nullptr, nullptr) == SOCKET_ERROR) return false;
        for (std::size_t left = sent; left > 0;) {
            std::size_t take = std::min<std::size_t>(left, piece->size() - offset);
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

SystemResult<Socket> listenLoopback(int port) {
    // Not inherited by programs started later (which are handed nothing
    // anyway): the port must be free when this process ends.
    SOCKET s = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) return systemFail(win::systemText(static_cast<DWORD>(::WSAGetLastError())));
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
        return systemFail(why);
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

void finishSending(Socket socket) { ::shutdown(handle(socket), SD_SEND); }

void closeConnection(Socket socket) {
    ::shutdown(handle(socket), SD_BOTH);
    ::closesocket(handle(socket));
}

}  // namespace platform
