// The program's fixed identity, read by every part of the host. The first
// fields are constants; the page templates, core script and images come from
// the content held in the program (content.h). Read-only after start.
#pragma once

#include <string_view>

namespace identity {
inline constexpr std::string_view appID = "VelmoraQuiz";  // letters only: the running copy is found by it
inline constexpr std::string_view siteSlug = "zelfira";
inline constexpr std::string_view displayName = "Zelfira";
inline constexpr std::string_view version = "1.0.0";
inline constexpr int port = 47841;
inline constexpr std::string_view outputFolderName = "חידונים";
inline constexpr std::string_view quizExtension = ".quiz";
inline constexpr std::string_view gameWord = "משחק";
inline constexpr std::string_view makerName = "Velmora";
}  // namespace identity
