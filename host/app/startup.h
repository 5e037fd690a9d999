// From the moment the program starts until its server runs: the single
// running copy, handing over to it or taking its place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RunningCopy {
    bool ours = false;     // a copy of this program answers there
    std::string version;   // empty when its page gives none
    std::string token;     // empty when its page gives none
};

// What a page served at "/" tells of the copy that served it: whether its
// data-app attribute names this program, its version and its token, each
// from the first match of its pattern.
RunningCopy copyFromPage(std::string_view page);

// Asks whatever listens at `address` ("127.0.0.1:port") whether it is a copy
// of this program.
RunningCopy running(const std::string& address);

// Asks the copy at `address` to end itself; failures are ignored.
void askToQuit(const std::string& address, const std::string& token);

// Hands the bytes of a quiz file to the copy at `address`, which opens an
// editor window on them. False when the copy did not take them.
bool handOver(const std::string& address, const std::string& token, std::string bytes);

// The start-up sequence; returns only when the process is to end. Each of
// `files` (the program's arguments) is a quiz file to open in an editor
// window of its own, in place of the plain editor window.
void run(const std::vector<std::string>& files);
