// Page assembly: the three page templates filled with the shared texts, the
// identity, the images, the token and a job's data. Safe from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gzip_page.h"
#include "http_server.h"

// Replaces, in one pass, every occurrence of each name by its value; inserted
// values are not searched again.
std::string replaceAll(std::string_view text, const std::vector<std::pair<std::string_view, std::string_view>>& table);

// "data:image/png;base64," and the image in standard base64.
std::string pngDataAddress(std::string_view png);

// The assembled page. `data` is raw JSON text (nothing gives null); `parts` a
// list of texts (nothing gives null).
std::string fillPage(std::string_view page, std::optional<std::string_view> data,
                     const std::optional<std::vector<std::string>>& parts);

// An answer carrying a page.
HTTPReply pageReply(std::shared_ptr<const std::string> page);
// An answer carrying a page kept with a gzip copy: the copy when the request
// takes gzip and the copy is made (Content-Encoding: gzip), the page as it is
// otherwise; either says that it depends on Accept-Encoding.
HTTPReply pageReply(GzipPage& page, const HTTPRequest& request);
