// Characters: ASCII letter case, Unicode white space, hexadecimal digits.
// Pure functions, safe from any thread.
#pragma once

#include <string_view>

// Equality of two texts ignoring the letter case of ASCII letters; every other
// byte must match exactly.
bool equalFold(std::string_view a, std::string_view b);

// Whether `c` is white space in Unicode's sense (its White_Space property).
bool isUnicodeSpace(char32_t c);

// UTF-8 text without the Unicode white space at either end. Bytes that are not
// valid UTF-8 count as U+FFFD, which is not white space.
std::string_view trimSpace(std::string_view text);

// The value of a hexadecimal digit in either letter case, or -1.
int hexDigit(char c);

// Whether `c` is one of 0-9 a-f.
bool isLowerHex(char c);

// The value of the four hexadecimal digits at text[at] (as in a \u escape),
// or -1 when there are not four there.
int hex4(std::string_view text, std::size_t at);
