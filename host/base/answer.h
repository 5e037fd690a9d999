// What an operation gives the API envelope: an error carrying the user's
// text, a result to be written as JSON, or nothing (written as {"ok":true}).
#pragma once

#include <optional>

#include "json_text.h"
#include "result.h"

using Answer = Result<std::optional<jsontext::JSON>>;
