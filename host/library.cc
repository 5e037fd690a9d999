#include "library.h"

// Placeholder until the library lands.
std::vector<SavedItem> listSaved() { return {}; }
std::string updatedText(const SavedItem&) { return "0001-01-01T00:00:00Z"; }
jsontext::Json savedJson(const std::vector<SavedItem>&) { return jsontext::Json::array(); }
Answer apiState() { return fail("todo"); }
Answer apiDraft(std::string_view) { return fail("todo"); }
Answer apiSaved() { return fail("todo"); }
Answer apiSave(std::string_view) { return fail("todo"); }
Answer apiLoad(std::string_view) { return fail("todo"); }
Answer apiDelete(std::string_view) { return fail("todo"); }
