// The user's texts that name the programs a Linux desktop has: a browser of
// the Chromium family, and the print dialog's saving to a PDF file.
#include "platform.h"

namespace platform {
namespace {
constexpr std::string_view pdfNoBrowser = R"(לשמירה כ-PDF צריך דפדפן כמו Chromium או Google Chrome. אפשר להשתמש ב"הדפסה" ולבחור שם שמירה כקובץ PDF.)";
constexpr std::string_view pdfFailed = R"(שמירת ה-PDF לא הצליחה. אפשר להשתמש ב"הדפסה" ולבחור שם שמירה כקובץ PDF.)";
}  // namespace

std::string_view pdfNoBrowserText() { return pdfNoBrowser; }
std::string_view pdfFailedText() { return pdfFailed; }

}  // namespace platform
