// PDF files of the kit, printed by the headless browser.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "activity.h"
#include "body.h"
#include "folders.h"
#include "identity.h"
#include "jobs.h"
#include "output.h"
#include "platform.h"
#include "session.h"
#include "texts.h"
#include "windows.h"

namespace {

// Guards the print profile folder and the choice of PDF names: the browser
// refuses a second process on a profile in use, and two prints must not pick
// the same free name. One print at a time; the next one waits.
std::mutex printLock;

}  // namespace

Status printPDF(const std::string& address, const std::string& target) {
    std::string browser = platform::edgePath();
    if (browser.empty()) return fail(std::string(texts::pdfNoBrowser));
    std::string temp = target + ".part.pdf";
    platform::runProgram({browser, "--headless=new", "--disable-gpu", "--no-first-run", "--no-pdf-header-footer",
                          "--user-data-dir=" + localDir() + "/print", "--run-all-compositor-stages-before-draw",
                          "--virtual-time-budget=8000", "--print-to-pdf=" + temp, address},
                         std::chrono::seconds(120));
    struct stat st{};
    if (::stat(temp.c_str(), &st) != 0 || st.st_size < 500) {
        ::unlink(temp.c_str());
        return fail(std::string(texts::pdfFailed));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(target + ": " + std::strerror(errno));
    return {};
}

Answer apiPdf(std::string_view body) {
    auto record = decodeRecord(body, {{"name", FieldKind::Text}, {"data", FieldKind::Raw}, {"parts", FieldKind::TextList}});
    if (!record) return std::unexpected(record.error());
    BusyHold holdBusy;
    auto raw = record->raw("data");
    std::string id = addJob(raw ? std::optional<std::string>(*raw) : std::nullopt, record->list("parts"));
    std::string path;
    {
        std::lock_guard hold(printLock);
        path = freePath(outputDir(), safeName(record->text("name"), identity::displayName), ".pdf");
        if (auto printed = printPDF(localAddress("/kit?job=" + id), path); !printed)
            return std::unexpected(printed.error());
    }
    openFile(path);
    return jsontext::Json{{"path", path}};
}
