// The texts and images held inside the program, generated at build time from
// web/ and assets/ (see tools/embed.cc). Read-only, safe from any thread.
#pragma once

#include <string_view>

namespace content {
extern const std::string_view editorPage;  // web/editor.html
extern const std::string_view gamePage;    // web/game.html
extern const std::string_view kitPage;     // web/kit.html
extern const std::string_view baseHtml;    // web/base.html: dialogs, message box, busy overlay
extern const std::string_view baseCss;     // web/base.css
extern const std::string_view baseJs;      // web/base.js: shared window script
extern const std::string_view sigHtml;     // web/sig.html: signature footer
extern const std::string_view coreJs;      // web/core/*.js joined in name order
extern const std::string_view emblemPng;   // assets/emblem.png
extern const std::string_view logoPng;     // assets/logo.png
}  // namespace content
