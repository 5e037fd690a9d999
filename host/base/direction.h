// The direction of a paragraph's text, by its first strong character, as the
// Unicode bidirectional algorithm finds a paragraph's level (rules P2 and P3).
// Pure functions, safe from any thread.
#pragma once

#include <optional>
#include <string_view>

enum class TextDirection { LeftToRight, RightToLeft };

// The direction of one character: RightToLeft for the letters of Hebrew,
// Arabic and the other right-to-left scripts and the right-to-left mark;
// LeftToRight for the letters of every other script and the left-to-right
// mark; nothing for digits, punctuation, symbols, spaces, marks that combine
// with a letter, formatting characters and emoji.
std::optional<TextDirection> strongDirection(char32_t c);

// The direction of the first strong character of UTF-8 text, skipping what
// lies between a directional isolate (U+2066 to U+2068) and its end (U+2069);
// nothing when there is none. Bytes that are not valid UTF-8 are skipped.
std::optional<TextDirection> firstStrongDirection(std::string_view text);
