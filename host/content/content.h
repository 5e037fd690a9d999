// The texts and images held inside the program, generated at build time from
// web/ (bundled by tools/bundle.mjs) and assets/ (see tools/embed.cc).
// Read-only, safe from any thread.
#pragma once

#include <string_view>

namespace content {
extern const std::string_view editorPage;  // web/editor/: the template with its styles and scripts inline
extern const std::string_view gamePage;    // web/game/, the same
extern const std::string_view kitPage;     // web/kit/, the same
extern const std::string_view baseHTML;    // web/shell/base.html: dialogs, message box, busy overlay
extern const std::string_view baseCSS;     // web/shell/base.css
extern const std::string_view baseJS;      // web/shell/: the shared window script, bundled
extern const std::string_view sigHTML;     // web/shell/sig.html.in: signature footer, site address filled in
extern const std::string_view coreJS;      // web/core/: the quiz core, bundled
extern const std::string_view emblemPNG;   // assets/emblem.png
extern const std::string_view logoPNG;     // assets/logo.png
}  // namespace content
