// Quiz files the program is started with (`zelfira PATH`, a double click on a
// ".quiz" file): each opens in an editor window of its own, which takes the
// file's bytes from a job and opens them as a quiz file chosen in the editor
// is opened. The process hands the bytes on as they are; the page judges them.
// Safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "answer.h"
#include "http_server.h"

// The bytes of a file to open: the whole file, or none when it cannot be read
// or is longer than a request may carry (the editor refuses both as it refuses
// any text that is not a quiz).
std::string quizFileBytes(const std::string& path);

// The editor's path for the bytes, kept as a job: "/?file=" and the job's id.
std::string quizFilePath(std::string bytes);

// "/api/open": a second start of the program hands over a file's bytes (the
// body, as they are) and an editor window opens on them. Only bytes come this
// way, never a path: the process reads no file that a request names.
Answer apiOpen(std::string_view body);

// "/file": the bytes of the job named `jobID`, or the 404 text.
HTTPReply quizFileReply(const std::string& jobID);
