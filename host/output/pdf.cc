#include "pdf.h"

#include <mutex>

#include "activity.h"
#include "body.h"
#include "folders.h"
#include "identity.h"
#include "jobs.h"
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
    if (browser.empty()) return fail(std::string(platform::pdfNoBrowserText()));
    std::string temp = target + ".part.pdf";
    platform::runProgram({browser, "--headless=new", "--disable-gpu", "--no-first-run", "--no-pdf-header-footer",
                          "--user-data-dir=" + localDir() + "/print", "--run-all-compositor-stages-before-draw",
                          "--virtual-time-budget=8000", "--print-to-pdf=" + temp, address},
                         std::chrono::seconds(120));
    if (platform::fileSize(temp).value_or(0) < 500) {
        platform::removeFile(temp);
        return fail(std::string(platform::pdfFailedText()));
    }
    if (auto renamed = platform::renameFile(temp, target); !renamed)
        return fail(std::string(platform::pdfFailedText()), renamed.error());
    return {};
}

Answer apiPDF(std::string_view body) {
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
    return jsontext::JSON{{"path", path}};
}
