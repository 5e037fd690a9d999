// Application windows and handing files, folders and links to the desktop.
// Safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer.h"

// The browser's arguments for an application window on `address`.
std::vector<std::string> appArguments(const std::string& address, int width, int height);

// Opens an application window; true when the browser started. With
// `fallback`, a window that cannot be opened becomes a page of the default
// browser.
bool openApp(const std::string& address, int width, int height, bool fallback);

// Opens a web address in the user's default browser.
void openBrowser(const std::string& address);
// Opens a file with its default program, or a folder in the file manager.
void openFile(const std::string& path);
// Shows a written file in its folder.
void selectInFolder(const std::string& path);

// Opens `address` in a new thread after `delayMs`, fall-back allowed.
void openAppLater(std::string address, int width, int height, int delayMs);

// "/api/link": opens a secure web address in the default browser.
Answer apiLink(std::string_view body);
