// Windows: UTF-8 and UTF-16, paths, command lines and the system's texts.
#include <limits>

#include "win.h"

namespace platform::win {

std::wstring wide(std::string_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    int size = static_cast<int>(text.size());
    int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

std::string utf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return {};
    int size = static_cast<int>(text.size());
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string backslashed(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

std::wstring widePath(std::string_view path) {
    std::wstring out = wide(backslashed(path));
    // Beyond MAX_PATH a full path needs the "\\?\" prefix, under which the
    // system takes every name as it stands: only a plain full path gets it.
    constexpr size_t room = MAX_PATH - 12;  // a folder's path leaves room for an 8.3 name
    if (out.size() < room || out.find(L"\\.") != std::wstring::npos) return out;
    bool drive = out.size() > 2 && out[1] == L':' && out[2] == L'\\';
    bool share = out.starts_with(L"\\\\") && !out.starts_with(L"\\\\?\\") && !out.starts_with(L"\\\\.\\");
    std::wstring rest = share ? out.substr(2) : out;
    if (rest.find(L"\\\\") != std::wstring::npos) return out;
    if (drive) return L"\\\\?\\" + out;
    if (share) return L"\\\\?\\UNC\\" + rest;
    return out;
}

namespace {

void appendArgument(std::wstring& line, std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');  // each backslash doubled, then the quote escaped
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');  // the closing quote must stay a quote
    line += L'"';
}

}  // namespace

std::wstring commandLine(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const auto& arg : argv) {
        if (!line.empty()) line += L' ';
        appendArgument(line, wide(arg));
    }
    return line;
}

std::vector<std::string> arguments(const wchar_t* line) {
    // The program's name ends at the closing quote when it begins with one,
    // else at the first blank or tab.
    const wchar_t* at = line;
    if (*at == L'"') {
        for (++at; *at && *at != L'"'; ++at) {}
        if (*at) ++at;
    } else {
        while (*at && *at != L' ' && *at != L'\t') ++at;
    }
    while (*at == L' ' || *at == L'\t') ++at;
    if (!*at) return {};
    using Parse = wchar_t**(WINAPI*)(const wchar_t*, int*);
    static const auto parse = bind<Parse>(L"shell32.dll", "CommandLineToArgvW");
    int count = 0;
    wchar_t** parsed = parse ? parse(line, &count) : nullptr;
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i) out.push_back(utf8(parsed[i]));
    if (parsed) ::LocalFree(parsed);
    return out;
}

bool fitsCodePage(std::wstring_view text) {
    if (text.empty() || ::GetACP() == CP_UTF8) return true;
    BOOL lost = FALSE;
    int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                  nullptr, &lost);
    return n > 0 && !lost;
}

std::string systemText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    if (text.empty()) return "error " + std::to_string(code);
    return utf8(text);
}

std::string lastErrorText(std::string_view path) {
    DWORD code = ::GetLastError();
    return std::string(path) + ": " + systemText(code);
}

}  // namespace platform::win
