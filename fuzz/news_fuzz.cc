// The site channel's two files: the version file and the announcement file,
// as they come from the network. The input is both; up to its first line
// feed it is also compared as a version with the rest.
#include <cstdint>
#include <string_view>

#include "news.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)readVersionFile(text);
    for (const NewsAd& ad : adsFrom(text, "2025-06-15")) {
        if (ad.id.empty()) __builtin_trap();
    }
    size_t cut = text.find('\n');
    if (cut != std::string_view::npos) {
        std::string_view a = text.substr(0, cut), b = text.substr(cut + 1);
        if (newerThan(a, b) && newerThan(b, a)) __builtin_trap();
    }
    return 0;
}
