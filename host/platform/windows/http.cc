// HTTP and HTTPS requests on Windows, through the system's own stack
// (WinHTTP), with its certificates and proxy settings. WinHTTP times each
// step on its own, and not every step everywhere (Wine's sending waits for an
// answer without end): the exchange runs on a thread of its own, every step
// given the time that is left, and the caller takes what has come when the
// limit of the whole exchange passes. The thread ends when its step does.
#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform.h"
#include "win.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Closes a WinHTTP handle when it goes.
struct Handle {
    HINTERNET h = nullptr;
    explicit Handle(HINTERNET handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h) ::WinHttpCloseHandle(h);
    }
    explicit operator bool() const { return h != nullptr; }
};

SystemError lastError() {
    DWORD code = ::GetLastError();
    if (code == ERROR_WINHTTP_TIMEOUT) return SystemError{"timed out"};
    HMODULE winhttp = ::GetModuleHandleW(L"winhttp.dll");
    wchar_t* buffer = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
                                   FORMAT_MESSAGE_IGNORE_INSERTS,
                               winhttp, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    return SystemError{text.empty() ? "HTTP error " + std::to_string(code) : win::utf8(text)};
}

// Gives every step of the exchange the time that is left; false when none is.
bool timeLeft(HINTERNET request, Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
        ::SetLastError(ERROR_WINHTTP_TIMEOUT);
        return false;
    }
    int ms = static_cast<int>(std::min<long long>(left, 0x7fffffff));
    return ::WinHttpSetTimeouts(request, ms, ms, ms, ms);
}

bool isLoopback(std::wstring_view host) { return host == L"127.0.0.1" || host == L"localhost" || host == L"[::1]"; }

// What the exchange's thread has got so far, shared with the caller.
struct Exchange {
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    bool abandoned = false;  // the caller has gone with what there was
    long status = 0;
    std::string body;
    std::string error;
};

void exchange(const HTTPCall& call, Clock::time_point deadline, Exchange& shared) {
    auto failed = [&](SystemError e) {
        std::lock_guard hold(shared.lock);
        shared.error = std::move(e.detail);
    };
    std::wstring url = win::wide(call.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
        return failed(SystemError{"not an HTTP address"});
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";

    // The running copy on this computer is asked directly; the maker's site
    // through the proxy the system is set to use, when there is one.
    DWORD access = isLoopback(host) ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
    Handle session(::WinHttpOpen(nullptr, access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session && access == WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY)  // systems before Windows 8.1
        session.h = ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session) return failed(lastError());
    Handle connection(::WinHttpConnect(session.h, host.c_str(), parts.nPort, 0));
    if (!connection) return failed(lastError());
    std::wstring method = win::wide(call.method);
    Handle request(::WinHttpOpenRequest(connection.h, method.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return failed(lastError());

    DWORD policy = call.followRedirects ? WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    DWORD redirects = 10;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
    // Bodies come as they are sent: nothing asks for compression.
    std::wstring headers;
    for (const auto& h : call.headers) headers += win::wide(h) + L"\r\n";

    if (!timeLeft(request.h, deadline) ||
        !::WinHttpSendRequest(request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                              static_cast<DWORD>(headers.size()),
                              call.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(call.body.data()),
                              static_cast<DWORD>(call.body.size()), static_cast<DWORD>(call.body.size()), 0) ||
        !timeLeft(request.h, deadline) || !::WinHttpReceiveResponse(request.h, nullptr))
        return failed(lastError());

    DWORD status = 0, size = sizeof status;
    if (!::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
        status == 0)
        return failed(lastError());
    {
        std::lock_guard hold(shared.lock);
        shared.status = static_cast<long>(status);
    }
    if (call.bodyOnlyFor != 0 && static_cast<long>(status) != call.bodyOnlyFor) return;

    // The body as far as it comes within the limit and the size cap; an
    // exchange that stops early keeps what arrived.
    std::string chunk;
    for (size_t got = 0; got < call.maxBody && timeLeft(request.h, deadline);) {
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request.h, &available) || available == 0) break;
        chunk.resize(std::min<size_t>(available, call.maxBody - got));
        DWORD read = 0;
        if (!::WinHttpReadData(request.h, chunk.data(), static_cast<DWORD>(chunk.size()), &read) || read == 0) break;
        got += read;
        std::lock_guard hold(shared.lock);
        if (shared.abandoned) break;
        shared.body.append(chunk, 0, read);
    }
}

}  // namespace

SystemResult<HTTPAnswer> http(const HTTPCall& call) {
    const auto deadline = Clock::now() + call.limit;
    auto shared = std::make_shared<Exchange>();
    try {
        std::thread([call, deadline, shared] {
            exchange(call, deadline, *shared);
            std::lock_guard hold(shared->lock);
            shared->finished = true;
            shared->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return systemFail("no thread for the request");
    }
    std::unique_lock hold(shared->lock);
    shared->changed.wait_until(hold, deadline, [&] { return shared->finished; });
    shared->abandoned = true;
    if (shared->status == 0) return systemFail(shared->error.empty() ? "timed out" : shared->error);
    return HTTPAnswer{shared->status, std::move(shared->body)};
}

}  // namespace platform
