// The site channel: the newest version and the announcements from the
// maker's site, cached for 30 minutes under the channel's lock, and the
// record of dismissed announcements (kept in the preferences).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer.h"
#include "json_text.h"

// Whether version text a is newer than b (first three dotted numbers).
bool newerThan(std::string_view a, std::string_view b);

// An announcement id's text: a string unchanged, a number in its shortest
// form (exponent form from a million on), true/false, a fixed form for lists
// and objects; white space trimmed; empty for null or missing.
std::string idText(const jsontext::JSON& id);

// One announcement as the window gets it.
struct NewsAd {
    std::string id;     // always present
    std::string title;  // the rest are left out of the answer when empty, but text
    std::string text;
    std::string link;   // an https address
    std::string label;
    std::string until;  // year-month-day
};

// The answer of "/api/news".
struct News {
    std::string latest;  // newest version; empty when the check failed
    std::string url;     // where to download it
    std::string notes;
    bool newer = false;
    std::vector<NewsAd> ads;
    bool error = false;  // the version file could not be fetched or read
};

// The version file as published: `version`, `url` and `notes`, keys matched
// ignoring letter case, each a text or null. A file that is null reads as
// empty; empty optional when it is not an object or a member is of another kind.
struct VersionFile {
    std::string version, url, notes;
};
std::optional<VersionFile> readVersionFile(std::string_view text);

// The announcements in force on `today` (year-month-day, local time) in the
// announcement file's JSON text, in file order: a list under `ads`, or else
// one announcement; none when neither reads.
std::vector<NewsAd> adsFrom(std::string_view json, std::string_view today);

// The record in the answer's key order, empty optional members left out.
jsontext::JSON newsJSON(const News& news);

// Whether a record fetched at `fetchedAt` (none: never) still serves at
// `now`: for less than 30 minutes.
bool cacheFresh(std::optional<std::chrono::steady_clock::time_point> fetchedAt,
                std::chrono::steady_clock::time_point now);

// The record from the cache, or fetched from the site when the cache is empty
// or 30 minutes old. Holds the channel's lock throughout.
News fetchNews();

Answer apiNews();
Answer apiAdseen(std::string_view body);
