// The texts the process itself shows to the user.
#pragma once

#include <string_view>

namespace texts {
inline constexpr std::string_view cannotOpen = R"(התוכנה לא הצליחה להיפתח. נסו להפעיל מחדש את המחשב.)";
inline constexpr std::string_view invalidData = R"(המידע שנשלח לא תקין)";
inline constexpr std::string_view invalidLink = R"(קישור לא תקין)";
inline constexpr std::string_view savingFailed = R"(השמירה לא הצליחה)";
inline constexpr std::string_view notFound = R"(לא נמצא)";
inline constexpr std::string_view windowGone = R"(החלון הזה כבר לא פעיל. אפשר לפתוח אותו שוב מהתוכנה.)";
inline constexpr std::string_view badPicture = R"(התמונה לא תקינה: אפשר להוסיף רק תמונת PNG או JPEG)";
inline constexpr std::string_view wordFailed = R"(שמירת קובץ ה-Word לא הצליחה)";
}  // namespace texts
