// A stand-in for the browser in the Wine tests, put where the program looks
// for msedge.exe. It appends the arguments it was given, as the system's
// parser reads its command line, to "calls.log" beside itself, and ends: each
// argument in UTF-8 ended by a NUL, and each call by a newline after that.
// Given "--print-to-pdf=PATH", it first writes a small PDF file there, as the
// headless browser would; when PATH holds the word "empty", an empty file, as
// a browser that failed to print leaves.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    return out;
}

void append(const std::wstring& path, const std::string& bytes, bool create) {
    HANDLE file = ::CreateFileW(path.c_str(), create ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                create ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD wrote = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    ::CloseHandle(file);
}

// A one-page PDF of about 600 bytes.
std::string smallPDF() {
    std::string pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n";
    pdf += "% " + std::string(420, '-') + "\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    return pdf;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::string call;
    const std::wstring print = L"--print-to-pdf=";
    for (int i = 1; i < count; ++i) {
        std::wstring arg = args[i];
        if (arg.starts_with(print)) {
            std::wstring target = arg.substr(print.size());
            append(target, target.find(L"empty") == std::wstring::npos ? smallPDF() : std::string(), true);
        }
        call += utf8(args[i]);
        call += '\0';
    }
    wchar_t self[MAX_PATH * 4];
    DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring log(self, n);
    log = log.substr(0, log.find_last_of(L'\\') + 1) + L"calls.log";
    append(log, call + "\n", false);
    return 0;
}
