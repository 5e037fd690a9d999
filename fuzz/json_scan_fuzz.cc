// The library list's scanner: whatever the JSON library accepts (within the
// scanner's nesting limit) the scanner accepts too, and the members it picks
// read as text. The library takes a NUL byte for the end of its input (and
// accepts `"" NUL junk`), so texts holding one are not compared.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view title, summary;
    bool valid = jsonscan::valid(text, {{"title", &title}, {"_summary", &summary}});
    if (valid) {
        (void)jsonscan::stringText(title);
        (void)jsonscan::stringText(summary);
    }
    if (size < 10'000 && !valid && text.find('\0') == std::string_view::npos && nlohmann::json::accept(text)) __builtin_trap();
    return 0;
}
