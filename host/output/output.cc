// The output routes that write files and open windows.
#include "output.h"

#include <map>

#include "body.h"
#include "content.h"
#include "docx.h"
#include "folders.h"
#include "identity.h"
#include "jobs.h"
#include "pages.h"
#include "picture_store.h"
#include "session.h"
#include "texts.h"
#include "windows.h"

namespace {

std::string outputName(const std::string& name) { return safeName(name, identity::displayName); }

std::optional<std::string> rawData(const Record& record) {
    auto raw = record.raw("data");
    if (!raw) return std::nullopt;
    return std::string(*raw);
}

jsontext::JSON pathAnswer(const std::string& path) { return jsontext::JSON{{"path", path}}; }

HTTPReply jobPage(std::string_view page, const std::string& jobID) {
    auto job = getJob(jobID);
    if (!job) return HTTPReply::plainError(404, texts::windowGone);
    auto filled = std::make_shared<const std::string>(
        fillPage(page, job->data ? std::optional<std::string_view>(*job->data) : std::nullopt, job->parts));
    return pageReply(std::move(filled));
}

// The editor names the pictures it has put into the picture store instead of
// sending them again: each comes in as its data address, read once per
// document; a name the store does not have leaves its picture out.
void fetchStoredPictures(Doc& doc) {
    std::map<std::string, std::string, std::less<>> read;
    auto fetch = [&](DocRun& run) {
        if (!isPictureName(run.img)) return;
        auto known = read.find(run.img);
        if (known == read.end()) known = read.emplace(run.img, storedPicture(run.img).value_or("")).first;
        run.img = known->second;
    };
    for (DocBlock& block : doc.blocks) {
        for (DocRun& run : block.runs) fetch(run);
        for (auto& row : block.rows)
            for (DocCell& cell : row)
                for (auto& para : cell.paras)
                    for (DocRun& run : para) fetch(run);
    }
}

}  // namespace

Answer apiItemFile(std::string_view body) {
    auto record = decodeRecord(body, {{"name", FieldKind::Text}, {"data", FieldKind::Raw}});
    if (!record) return std::unexpected(record.error());
    std::string path = freePath(outputDir(), outputName(record->text("name")), identity::quizExtension);
    if (auto written = writeFileDirect(path, record->raw("data").value_or("")); !written)
        return fail(std::string(texts::savingFailed), written.error());
    selectInFolder(path);
    return pathAnswer(path);
}

Answer apiExport(std::string_view body) {
    auto record = decodeRecord(body, {{"name", FieldKind::Text}, {"data", FieldKind::Raw}});
    if (!record) return std::unexpected(record.error());
    std::string page = fillPage(content::gamePage, record->raw("data"), std::nullopt);
    std::string base = outputName(record->text("name")) + " - " + std::string(identity::gameWord);
    std::string path = freePath(outputDir(), base, ".html");
    if (auto written = writeFileDirect(path, page); !written) return fail(std::string(texts::savingFailed), written.error());
    selectInFolder(path);
    return pathAnswer(path);
}

Answer apiPlay(std::string_view body) {
    auto record = decodeRecord(body, {{"data", FieldKind::Raw}});
    if (!record) return std::unexpected(record.error());
    std::string id = addJob(rawData(*record), std::nullopt);
    openAppLater(localAddress("/play?job=" + id), 1280, 800, 0);
    return std::nullopt;
}

Answer apiPrint(std::string_view body) {
    auto record = decodeRecord(body, {{"data", FieldKind::Raw}, {"parts", FieldKind::TextList}});
    if (!record) return std::unexpected(record.error());
    std::string id = addJob(rawData(*record), record->list("parts"));
    openAppLater(localAddress("/kit?auto=1&job=" + id), 1000, 800, 0);
    return std::nullopt;
}

Answer apiFolder() {
    openFile(outputDir());
    return std::nullopt;
}

Answer apiDocx(std::string_view body) {
    auto record = decodeRecord(body, {{"name", FieldKind::Text}, {"doc", FieldKind::Value}});
    if (!record) return std::unexpected(record.error());
    static const nlohmann::json missing;
    const nlohmann::json* given = record->value("doc");
    auto doc = decodeDoc(given ? *given : missing);  // both lvalues: no copy
    if (!doc) return std::unexpected(doc.error());
    fetchStoredPictures(*doc);
    std::string path = freePath(outputDir(), outputName(record->text("name")), ".docx");
    auto bytes = makeDocx(doc->title, doc->credit, doc->blocks);
    if (!bytes) return std::unexpected(bytes.error());
    if (auto written = writeFileDirect(path, *bytes); !written) return fail(std::string(texts::wordFailed), written.error());
    openFile(path);
    return pathAnswer(path);
}

HTTPReply playPage(const std::string& jobID) { return jobPage(content::gamePage, jobID); }
HTTPReply kitPage(const std::string& jobID) { return jobPage(content::kitPage, jobID); }
