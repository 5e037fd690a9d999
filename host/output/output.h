// Output: quiz files, stand-alone games, game and kit windows on jobs, the
// output folder and Word documents. PDF files are in pdf.h.
#pragma once

#include <string>
#include <string_view>

#include "answer.h"
#include "http_server.h"

Answer apiItemFile(std::string_view body);
Answer apiExport(std::string_view body);
Answer apiPlay(std::string_view body);
Answer apiPrint(std::string_view body);
Answer apiFolder();
Answer apiDocx(std::string_view body);

// The game ("/play") and kit ("/kit") pages of a job, or the 404 text.
HTTPReply playPage(const std::string& jobID);
HTTPReply kitPage(const std::string& jobID);
