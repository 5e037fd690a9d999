#include "pages.h"

#include "content.h"
#include "content_coding.h"
#include "identity.h"
#include "json_text.h"
#include "session.h"

std::string replaceAll(std::string_view text, const std::vector<std::pair<std::string_view, std::string_view>>& table) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t i = 0;
    while (i < text.size()) {
        size_t at = text.find("__", i);
        if (at == std::string_view::npos) break;
        bool replaced = false;
        for (const auto& [name, value] : table) {
            if (text.compare(at, name.size(), name) == 0) {
                out.append(text, i, at - i);
                out.append(value);
                i = at + name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out.append(text, i, at + 1 - i);
            i = at + 1;
        }
    }
    out.append(text, i);
    return out;
}

std::string pngDataAddress(std::string_view png) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:image/png;base64,";
    out.reserve(out.size() + (png.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<unsigned char>(png[k]); };
    for (; i + 2 < png.size(); i += 3) {
        unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i < png.size()) {
        unsigned v = byte(i) << 16;
        if (i + 1 < png.size()) v |= byte(i + 1) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < png.size() ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string fillPage(std::string_view page, std::optional<std::string_view> data,
                     const std::optional<std::vector<std::string>>& parts) {
    std::string partsJSON = "null";
    if (parts) {
        jsontext::JSON list = jsontext::JSON::array();
        for (const auto& p : *parts) list.push_back(p);
        partsJSON = jsontext::write(list);
    }
    std::string stage1 = replaceAll(page, {{"__BASEHTML__", content::baseHTML},
                                           {"__BASECSS__", content::baseCSS},
                                           {"__BASEJS__", content::baseJS},
                                           {"__CORE__", content::coreJS}});
    std::string stage2 = replaceAll(stage1, {{"__SIG__", content::sigHTML}});
    static const std::string emblem = pngDataAddress(content::emblemPNG);
    static const std::string logo = pngDataAddress(content::logoPNG);
    std::string dataText = jsontext::scriptSafe(data ? *data : std::string_view("null"));
    std::string partsText = jsontext::scriptSafe(partsJSON);
    return replaceAll(stage2, {{"__TOKEN__", sessionToken()},
                               {"__EMBLEM__", emblem},
                               {"__LOGO__", logo},
                               {"__TITLE__", identity::displayName},
                               {"__VERSION__", identity::version},
                               {"__APPID__", identity::appID},
                               {"__DATA__", dataText},
                               {"__PARTS__", partsText}});
}

HTTPReply pageReply(std::shared_ptr<const std::string> page) {
    HTTPReply r;
    r.contentType = "text/html; charset=utf-8";
    r.headers = {{"Cache-Control", "no-store"}, {"X-Frame-Options", "DENY"}};
    r.shared = std::move(page);
    return r;
}

HTTPReply pageReply(GzipPage& page, const HTTPRequest& request) {
    auto zipped = acceptsGzip(request.header("Accept-Encoding")) ? page.gzipped() : nullptr;
    HTTPReply r = pageReply(zipped ? zipped : page.plain());
    r.headers.emplace_back("Vary", "Accept-Encoding");
    if (zipped) r.headers.emplace_back("Content-Encoding", "gzip");
    return r;
}
