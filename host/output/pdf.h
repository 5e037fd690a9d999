// PDF files of the kit, printed by the headless browser. Safe from any
// thread: "/api/pdf" prints one file at a time, under the print lock.
#pragma once

#include <string>
#include <string_view>

#include "answer.h"
#include "result.h"

// Prints the page at `address` to the PDF file `target` with the headless
// browser.
Status printPDF(const std::string& address, const std::string& target);

// "/api/pdf": the kit of the quiz in the body as a PDF file in the output folder.
Answer apiPDF(std::string_view body);
