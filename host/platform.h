// Everything the host asks of the operating system, in one interface: folders,
// the browser, starting programs, opening files and links, a message box,
// random bytes and HTTP requests. platform_linux.cc implements it for Linux;
// nothing outside the platform files depends on the operating system.
// Every function may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace platform {

// An environment variable; empty when unset.
std::string env(const char* name);

// The user's roaming application data folder (Linux: the XDG configuration
// folder), local application data folder (Linux: the XDG cache folder) and
// Documents folder; empty when the system cannot name them.
std::string roamingDataDir();
std::string localDataDir();
std::string documentsDir();
std::string homeDir();
std::string tempDir();

// The Chromium-family browser for application windows and PDF printing (Edge
// on Windows), or empty when there is none.
std::string edgePath();

// Starts a program from an argument list, its window hidden where windows
// are, without waiting. True when it started.
bool startProgram(const std::vector<std::string>& argv);

// Starts a program and waits for it to end, killing it (and what it started)
// when the limit passes. False when it could not be started.
bool runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// Opens a web address or a file with the user's default program, or a folder
// in the file manager. Failures are ignored.
void openWithDefault(const std::string& pathOrAddress);

// Shows a written file in its folder. Failures are ignored.
void showInFolder(const std::string& filePath);

// A modal message with the program's name as caption; returns when closed.
void messageBox(std::string_view caption, std::string_view text);

// Bytes from the system's cryptographic random source.
void randomBytes(std::span<std::uint8_t> out);

struct HttpAnswer {
    long status = 0;
    std::string body;  // at most the requested number of bytes
};

struct HttpCall {
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds limit{8000};  // the whole exchange
    size_t maxBody = 1 << 20;
    bool followRedirects = false;
};

// One HTTP or HTTPS exchange. An error when no answer came; an answer whose
// body stopped early (limit, broken connection) keeps what arrived.
Result<HttpAnswer> http(const HttpCall& call);

}  // namespace platform
