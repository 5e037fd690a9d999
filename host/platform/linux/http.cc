// HTTP and HTTPS requests on Linux, through libcurl. The library (with its
// TLS and protocol stack, most of the libraries the process would otherwise
// load) is opened on the first request, not at start: most runs never make
// one, and start-up time and idle memory stay small.
#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

#include "platform.h"

namespace platform {
namespace {

struct Curl {
    CURLcode (*globalInit)(long);
    CURL* (*easyInit)();
    CURLcode (*setopt)(CURL*, CURLoption, ...);
    CURLcode (*perform)(CURL*);
    CURLcode (*getinfo)(CURL*, CURLINFO, ...);
    void (*cleanup)(CURL*);
    const char* (*strerror)(CURLcode);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFree)(curl_slist*);
};

// The library's functions, or nothing when it cannot be opened.
const Curl* curl() {
    static const Curl* loaded = [] () -> const Curl* {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;
        static Curl c{};
        bool ok = true;
        auto bind = [&](auto& fn, const char* name) {
            void* symbol = ::dlsym(lib, name);
            ok = ok && symbol;
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(symbol);
        };
        bind(c.globalInit, "curl_global_init");
        bind(c.easyInit, "curl_easy_init");
        bind(c.setopt, "curl_easy_setopt");
        bind(c.perform, "curl_easy_perform");
        bind(c.getinfo, "curl_easy_getinfo");
        bind(c.cleanup, "curl_easy_cleanup");
        bind(c.strerror, "curl_easy_strerror");
        bind(c.slistAppend, "curl_slist_append");
        bind(c.slistFree, "curl_slist_free_all");
        if (!ok || c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return loaded;
}

struct Sink {
    std::string* body;
    size_t max;
    long onlyFor;  // the status whose body is read; 0 for any
    const Curl* lib;
    CURL* handle;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->onlyFor != 0) {
        long status = 0;
        sink->lib->getinfo(sink->handle, CURLINFO_RESPONSE_CODE, &status);
        if (status != sink->onlyFor) return 0;  // not wanted: ends the transfer
    }
    size_t n = size * count;
    size_t room = sink->max - sink->body->size();
    if (n > room) {
        sink->body->append(data, room);
        return 0;  // enough: ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

}  // namespace

SystemResult<HTTPAnswer> http(const HTTPCall& call) {
    const Curl* lib = curl();
    if (!lib) return systemFail("no HTTP client");
    CURL* handle = lib->easyInit();
    if (!handle) return systemFail("no HTTP client");
    HTTPAnswer answer;
    Sink sink{&answer.body, call.maxBody, call.bodyOnlyFor, lib, handle};
    curl_slist* headers = nullptr;
    for (const auto& h : call.headers) headers = lib->slistAppend(headers, h.c_str());

    lib->setopt(handle, CURLOPT_URL, call.url.c_str());
    lib->setopt(handle, CURLOPT_NOSIGNAL, 1L);
    lib->setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(call.limit.count()));
    lib->setopt(handle, CURLOPT_FOLLOWLOCATION, call.followRedirects ? 1L : 0L);
    lib->setopt(handle, CURLOPT_MAXREDIRS, 10L);
    lib->setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->setopt(handle, CURLOPT_HTTPHEADER, headers);
    lib->setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    lib->setopt(handle, CURLOPT_WRITEDATA, &sink);
    lib->setopt(handle, CURLOPT_NOPROXY, "127.0.0.1,localhost");  // the running copy is always direct
    if (call.method == "POST") {
        lib->setopt(handle, CURLOPT_POST, 1L);
        lib->setopt(handle, CURLOPT_POSTFIELDS, call.body.c_str());
        lib->setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
    }
    CURLcode rc = lib->perform(handle);
    lib->getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
    lib->slistFree(headers);
    lib->cleanup(handle);
    if (answer.status == 0) return systemFail(lib->strerror(rc));
    return answer;
}

}  // namespace platform
