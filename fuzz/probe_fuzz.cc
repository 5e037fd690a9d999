// The start-up probe's scan of a page served at "/" (outside input of up to
// 8 MiB): what it captures keeps to its patterns.
#include <cstdint>
#include <string_view>

#include "chars.h"
#include "startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RunningCopy copy = copyFromPage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!copy.ours && (!copy.version.empty() || !copy.token.empty())) __builtin_trap();
    for (char c : copy.version)
        if (!((c >= '0' && c <= '9') || c == '.')) __builtin_trap();
    for (char c : copy.token)
        if (!isLowerHex(c)) __builtin_trap();
    return 0;
}
