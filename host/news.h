// The site channel: the newest version and the announcements from the
// maker's site, cached for 30 minutes under the channel's lock, and the
// record of dismissed announcements (kept in the preferences).
#pragma once

#include <string>
#include <string_view>

#include "answer.h"
#include "json_text.h"

// Whether version text a is newer than b (first three dotted numbers).
bool newerThan(std::string_view a, std::string_view b);

// An announcement id's text: a string unchanged, a number in its shortest
// form (exponent form from a million on), true/false, a fixed form for lists
// and objects; white space trimmed; empty for null or missing.
std::string idText(const jsontext::Json& id);

Answer apiNews();
Answer apiAdseen(std::string_view body);
