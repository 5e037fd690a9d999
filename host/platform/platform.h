// Everything the host asks of the operating system, in one interface: folders,
// the browser, starting programs, opening files and links, a message box,
// random bytes, HTTP requests, files, local time and the server's connections.
// linux/ implements it for Linux and windows/ for Windows (the build picks the
// folder of the system it builds for); nothing outside those folders depends
// on the operating system. Texts, paths included, are UTF-8.
// Every function may be called from any thread.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dates.h"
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

// Starts a program from an argument list without waiting. True when it
// started.
bool startProgram(const std::vector<std::string>& argv);

// Starts a program, its window hidden where windows are, and waits for it to
// end, killing it (and what it started) when the limit passes. False when it
// could not be started.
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

// The SHA-256 digest of `bytes` (FIPS 180-4), by the system's own provider on
// Windows and by Nettle on Linux; empty only when the system's provider failed.
std::optional<std::array<std::uint8_t, 32>> sha256(std::string_view bytes);

struct HTTPAnswer {
    long status = 0;
    std::string body;  // at most the requested number of bytes
};

struct HTTPCall {
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    std::chrono::milliseconds limit{8000};  // the whole exchange
    size_t maxBody = 1 << 20;
    bool followRedirects = false;
    long bodyOnlyFor = 0;  // a status: the body of an answer with another one is not read (0: any)
};

// One HTTP or HTTPS exchange. An error when no answer came; an answer whose
// body stopped early (limit, broken connection) keeps what arrived.
SystemResult<HTTPAnswer> http(const HTTPCall& call);

// ---- The process ------------------------------------------------------------

// The program's arguments after its own name, as UTF-8 (on Windows read from
// the system's UTF-16 command line; `argc` and `argv` serve Linux).
std::vector<std::string> arguments(int argc, char** argv);

// Settings the process needs before it serves: on Linux, a window that goes
// away in the middle of an answer must not end the process.
void prepareProcess();

// Gives the system back the memory that the allocator holds free, after a
// passing piece of work that needed much of it (on every thread's heap).
void releaseFreeMemory();

// ---- Files and folders ------------------------------------------------------
// A failure's detail is the path and the system's own text.

// Creates a folder and any missing parents, each rwxr-xr-x.
SystemStatus makeFolders(const std::string& folder);

// Writes a file that must not exist yet (rw-r--r--) and flushes it to the disk.
SystemStatus writeNewFile(const std::string& path, std::string_view bytes);

// Writes a file whole (rw-r--r--), replacing what it held; a link in its
// place is refused, never followed.
SystemStatus writeFile(const std::string& path, std::string_view bytes);

// Gives a file another name in the same folder in one step, replacing a file
// of that name.
SystemStatus renameFile(const std::string& from, const std::string& to);

// Flushes a folder's names to the disk where the system needs that after a
// rename.
void flushFolder(const std::string& folder);

// Removes a file; a missing one is no failure.
void removeFile(const std::string& path);

// True when anything holds the name, a link that leads nowhere included.
bool pathTaken(const std::string& path);

// The names in a folder (files, folders and the rest; not "." and ".."), in
// no particular order; empty when the folder cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

struct FileTime {
    std::int64_t seconds = 0;  // since 1970-01-01 UTC
    long nanos = 0;
};

struct FileContents {
    std::string bytes;
    std::optional<FileTime> modified;  // when the system could tell
};

// A whole file; empty for a missing file, a folder or a failed read.
std::optional<FileContents> readFile(const std::string& path);

// A file's size in bytes; empty when there is no such file.
std::optional<std::uint64_t> fileSize(const std::string& path);

struct FileInfo {
    std::uint64_t size = 0;
    FileTime modified;
    std::uint64_t id = 0;  // the file's own number where the system gives one (Linux), else 0
};

// A file's size, modification time and number, without reading it; empty when
// there is no such file, or a folder holds the name.
std::optional<FileInfo> fileInfo(const std::string& path);

// ---- Local time -------------------------------------------------------------

struct LocalTime : CalendarTime {
    long offsetSeconds = 0;  // local time minus UTC
};

// The local calendar time of a moment, in the user's time zone.
std::optional<LocalTime> localTime(std::int64_t seconds);

// ---- Texts that name this system's own programs ----------------------------

// The errors of saving a PDF file: no browser to make it, or it made none.
// Both name printing to a PDF file as the way around.
std::string_view pdfNoBrowserText();
std::string_view pdfFailedText();

// ---- The server's connections -----------------------------------------------

// A connected or listening socket as the system names it.
using Socket = std::intptr_t;

// Limits how long each later `receive` on the socket waits (-1: without
// limit).
void limitReceive(Socket socket, int timeoutMs);

// Waits for bytes and reads what has arrived, at most `size` bytes: their
// count, 0 at the end of the stream, negative on a failure or when the wait
// passed the socket's limit (after which the connection is only to be
// closed).
long receive(Socket socket, char* into, std::size_t size);

// Writes the pieces one after another, every byte, in one system call unless
// the connection takes them in parts; false on a failure (a closed peer never
// ends the process).
bool sendAll(Socket socket, std::initializer_list<std::string_view> pieces);

// The address of this end or of the peer; unchanged when the system cannot tell.
void socketAddress(Socket socket, bool local, std::string& ip, int& port);

// Small answers go out at once, not held back to be joined with more.
void sendImmediately(Socket socket);

// Listens for TCP connections on 127.0.0.1 at the port (0: a free port the
// system chooses), with the longest queue of waiting connections the system
// allows. The port may be taken while old connections on it wind down, but
// never while another listener holds it. The socket is not inherited by
// started programs.
SystemResult<Socket> listenLoopback(int port);

// Waits for the next connection on a listener and gives it (not inherited by
// started programs). Passing troubles (a connection given up before it was
// taken, no free handles for a moment) are waited out; empty only when the
// listener failed for good.
std::optional<Socket> acceptConnection(Socket listener);

// Ends the sending direction: the other end reads the end of the stream after
// what was sent, and may still send.
void finishSending(Socket socket);

// Ends a connection in both directions and releases the socket.
void closeConnection(Socket socket);

}  // namespace platform
