// Which content codings a client takes, from its Accept-Encoding header.
#pragma once

#include <string_view>

// Whether an answer may be sent gzip-compressed to a client whose request
// carried this Accept-Encoding value (empty: the header was missing or empty,
// which takes only the page as it is). Codings are matched without regard to
// case, "x-gzip" counts as "gzip", and a coding named outright decides before
// "*": "gzip;q=0" refuses even beside "*". A member whose weight is not a
// valid q-value ("q=" followed by 0 to 1 with at most three decimals) or that
// carries another parameter takes nothing.
bool acceptsGzip(std::string_view acceptEncoding);
