// UTF-8: the length of a valid sequence, one code point read or written.
// Pure functions, safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// U+FFFD, which stands in for bytes that are not valid UTF-8.
inline constexpr std::string_view replacement = "\xEF\xBF\xBD";

// The length (1 to 4) of the valid UTF-8 sequence that starts at s[i], or 0
// when none starts there: a continuation byte, a sequence cut short, an
// overlong form, a surrogate, or a value past U+10FFFF.
std::size_t validLength(std::string_view s, std::size_t i);

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes taken
};

// The code point at s[i]; U+FFFD for one byte where no valid sequence starts.
CodePoint decode(std::string_view s, std::size_t i);

// Appends the encoding of `c`, at most U+10FFFF.
void append(std::string& out, char32_t c);

}  // namespace utf8
