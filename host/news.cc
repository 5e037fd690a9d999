#include "news.h"

// Placeholder until the site channel lands.
bool newerThan(std::string_view, std::string_view) { return false; }
std::string idText(const jsontext::Json&) { return {}; }
Answer apiNews() { return fail("todo"); }
Answer apiAdseen(std::string_view) { return fail("todo"); }
