// The program's folders, writing its own files so that a crash never leaves
// half a file, and output file names made from quiz titles. Safe from any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

// Configuration folder: the roaming data folder (Linux: XDG configuration
// folder) joined with the application identifier; temporary folder fallback.
std::string configDir();
// The library folder inside it.
std::string savedDir();
// The user's Documents folder.
std::string documentsDir();
// Documents joined with the output folder name, created (with its parents)
// each time it is asked for; a failure to create it is ignored.
std::string outputDir();
// Local folder for the browser profiles (Linux: XDG cache folder) joined with
// the application identifier. Not created here: the browser creates it.
std::string localDir();

// Replaces the file at `path` by `bytes`, creating its folder when missing.
// The bytes go to a temporary file of this write's own, reach the disk, and
// are renamed over the file; the folder is flushed after the rename. So the
// file always holds one whole version, also when writes race or the process
// dies. The error's detail is the path and the operating system's text.
SystemStatus writeFileSafe(const std::string& path, std::string_view bytes);

// Writes `bytes` to `path` directly (created, or emptied first): output files.
SystemStatus writeFileDirect(const std::string& path, std::string_view bytes);

// A file name without extension made from a title: characters that file
// systems refuse become blanks, white space is trimmed and collapsed, dots and
// blanks at the end go, and at most 60 code points remain; `fallback` when
// nothing remains.
std::string safeName(std::string_view name, std::string_view fallback);

// The first of folder/base+ext, folder/"base (2)"+ext, ... that does not exist.
std::string freePath(const std::string& folder, std::string_view base, std::string_view ext);
