// JSON as text: the answers the process writes, and the exact text of values
// that pass through it byte for byte (quiz data is stored and forwarded, never
// reformatted). Pure functions, safe from any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jsontext {

// Answers keep their members in the order they are put in: records in the
// order of their fields; tables (maps) are put in sorted order of their keys.
using JSON = nlohmann::ordered_json;

// The exact text of the first JSON value in `text` (leading white space
// skipped, anything after the value not looked at); empty when `text` does
// not begin with a valid JSON value.
std::optional<std::string_view> firstValue(std::string_view text);

// Text for the JSON library's parser: `text` itself, or, when it holds
// escapes of lone UTF-16 surrogates, a copy in `scratch` where each of them
// reads \ufffd. A browser writes such an escape for text cut between the two
// halves of a pair; the grammar allows it, the library refuses it. The copy
// has the same length, so offsets carry over.
std::string_view forParser(std::string_view text, std::string& scratch);

// The members of a valid JSON object's text, in order: key (unescaped) and the
// exact text of its value.
std::vector<std::pair<std::string, std::string_view>> members(std::string_view objectText);

// A value that an answer carries as JSON text of its own (a stored quiz): the
// writer puts it in compacted, not re-encoded.
JSON raw(std::string_view jsonText);

// An answer's text: compact, members in their order, and inside
// strings "<", ">", "&", U+2028 and U+2029 written as \u escapes. Text that is
// not valid UTF-8 is written with U+FFFD in its place.
std::string write(const JSON& value);

// Valid JSON text without white space between tokens and with the escapes of
// `write` inside strings; every other byte stays as it was.
std::string compact(std::string_view validJSON);

// JSON text that can stand inside a script element: every "<" becomes \u003c,
// every U+2028 \u2028 and every U+2029 \u2029. The text is not parsed.
std::string scriptSafe(std::string_view jsonText);

}  // namespace jsontext
