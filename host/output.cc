#include "output.h"

// Placeholder until the output routes land.
Answer apiItemFile(std::string_view) { return fail("todo"); }
Answer apiExport(std::string_view) { return fail("todo"); }
Answer apiPlay(std::string_view) { return fail("todo"); }
Answer apiPrint(std::string_view) { return fail("todo"); }
Answer apiFolder() { return fail("todo"); }
Answer apiDocx(std::string_view) { return fail("todo"); }
Answer apiPdf(std::string_view) { return fail("todo"); }
HttpReply playPage(const std::string&) { return HttpReply::plainError(404, "todo"); }
HttpReply kitPage(const std::string&) { return HttpReply::plainError(404, "todo"); }
Status printPDF(const std::string&, const std::string&) { return fail("todo"); }
