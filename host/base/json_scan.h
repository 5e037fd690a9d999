// A one-pass check of JSON text that also picks out top-level members.
// Listing the library reads every library file whole, so this runs over all
// of the library's bytes: it checks the grammar without building anything and
// keeps the exact text of the top-level members it is asked for. Bytes inside
// strings are not checked as UTF-8 (the answer writer replaces what is not).
// Pure functions, safe from any thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace jsonscan {

struct Want {
    std::string_view key;     // matched ignoring ASCII letter case; a key written with escapes never matches
    std::string_view* found;  // the exact text of the member's value; a later member overrides an earlier one
};

// Whether `text` is one valid JSON value with nothing but white space around
// it; nesting deeper than 10,000 levels counts as invalid. What `wants` found
// counts only when the text is valid.
bool valid(std::string_view text, std::initializer_list<Want> wants = {});

// The text of a JSON string token that `valid` accepted; empty for a value of
// another kind. An escaped lone surrogate gives U+FFFD.
std::string stringText(std::string_view token);

}  // namespace jsonscan
