#include "opening.h"

#include "api.h"
#include "jobs.h"
#include "platform.h"
#include "session.h"
#include "texts.h"
#include "windows.h"

std::string quizFileBytes(const std::string& path) {
    auto size = platform::fileSize(path);
    if (!size || *size > bodyLimit) return {};
    auto file = platform::readFile(path);
    return file ? std::move(file->bytes) : std::string();
}

std::string quizFilePath(std::string bytes) { return "/?file=" + addJob(std::move(bytes), std::nullopt); }

Answer apiOpen(std::string_view body) {
    openAppLater(localAddress(quizFilePath(std::string(body))), 1400, 900, 0);
    return std::nullopt;
}

HTTPReply quizFileReply(const std::string& jobID) {
    auto job = getJob(jobID);
    if (!job || !job->data) return HTTPReply::plainError(404, texts::windowGone);
    HTTPReply r;
    r.contentType = "application/octet-stream";
    r.headers = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
    r.body = std::move(*job->data);
    return r;
}
