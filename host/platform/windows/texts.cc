// The user's texts that name Windows's own programs: Edge, and the printer
// that writes PDF files.
#include "platform.h"

namespace platform {
namespace {
constexpr std::string_view pdfNoBrowser = R"(לשמירה כ-PDF צריך את הדפדפן Edge שמגיע עם ווינדוס. אפשר להשתמש ב"הדפסה" ולבחור שם "Microsoft Print to PDF".)";
constexpr std::string_view pdfFailed = R"(שמירת ה-PDF לא הצליחה. אפשר להשתמש ב"הדפסה" ולבחור שם "Microsoft Print to PDF".)";
}  // namespace

std::string_view pdfNoBrowserText() { return pdfNoBrowser; }
std::string_view pdfFailedText() { return pdfFailed; }

}  // namespace platform
