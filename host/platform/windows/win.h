// Helpers of the Windows implementation: UTF-8 and UTF-16, paths for the
// system's calls, command lines, the system's error texts and functions bound
// by name. Only the files of this folder include it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

// UTF-8 to UTF-16 and back; a broken sequence becomes U+FFFD.
std::wstring wide(std::string_view text);
std::string utf8(std::wstring_view text);

// A path as the system's calls take it: UTF-16 with "\" between names (the
// program joins names with "/"), and the prefix that lifts the length limit
// when a full path is long.
std::wstring widePath(std::string_view path);

// A path with "\" between names, for programs that are given one.
std::string backslashed(std::string_view path);

// The Windows command line of an argument list: each argument that is empty
// or holds a blank, a tab, a line end or a double quote goes in double
// quotes, with each quote escaped and the backslashes before a quote (or
// before the closing quote) doubled, so that CommandLineToArgvW and the C
// runtime give the list back as it was.
std::wstring commandLine(const std::vector<std::string>& argv);

// The arguments of a command line after the program's name, as the system's
// parser reads them (shell32's, bound only for a line that holds more than
// the name, so that a start without arguments never loads it).
std::vector<std::string> arguments(const wchar_t* line);

// True when the text survives the system's ANSI code page: the one in which
// rundll32 hands its arguments to a function that takes no UTF-16, as
// url.dll's FileProtocolHandler.
bool fitsCodePage(std::wstring_view text);

// The system's own text of an error code, in the user's language, without
// the line end the system puts after it.
std::string systemText(DWORD code);

// "path: text" of the last error of the calling thread.
std::string lastErrorText(std::string_view path);

// A function of a DLL in the system folder, loaded and bound on first use;
// null when the system has none.
template <class Function>
Function bind(const wchar_t* dll, const char* name) {
    HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    // Through the type that matches every function type, as the compiler asks.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

}  // namespace platform::win
