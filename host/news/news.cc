#include "news.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>
#include <optional>

#include "body.h"
#include "chars.h"
#include "dates.h"
#include "identity.h"
#include "platform.h"
#include "prefs.h"
#include "session.h"
#include "texts.h"

using jsontext::JSON;

namespace {

constexpr size_t readLimit = 1 << 20;  // bytes of a site file read at most
constexpr auto cacheLife = std::chrono::minutes(30);

// ---- Reading the site's files ------------------------------------------------

// The text of the first JSON value at `url`. The exchange as a whole (connect,
// redirects, body) has 8 seconds; only status 200 counts; the value must end
// within the first MiB of the body, and whatever follows it is not looked at.
SystemResult<std::string> getJSON(const std::string& url) {
    platform::HTTPCall call;
    call.url = url;
    call.headers = {"Cache-Control: no-cache"};
    call.limit = std::chrono::milliseconds(8000);
    call.maxBody = readLimit + 1;  // one byte more tells a value that runs past the limit
    call.followRedirects = true;
    call.bodyOnlyFor = 200;
    auto answer = platform::http(call);
    if (!answer) return std::unexpected(answer.error());
    if (answer->status != 200) return systemFail("status " + std::to_string(answer->status));
    const std::string& body = answer->body;
    auto value = jsontext::firstValue(body);
    if (!value) return systemFail("not JSON");
    if (static_cast<size_t>(value->data() + value->size() - body.data()) > readLimit) return systemFail("too long");
    return std::string(*value);
}

// Members are taken in order, keys matched ignoring letter case; a text member
// may be null (left empty) but of no other kind.
bool readText(const JSON& value, std::string& into) {
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    into = value.get<std::string>();
    return true;
}

}  // namespace

std::optional<VersionFile> readVersionFile(std::string_view text) {
    JSON doc = JSON::parse(text, nullptr, false);
    VersionFile file;
    if (doc.is_null()) return file;
    if (!doc.is_object()) return std::nullopt;
    for (const auto& [key, value] : doc.items()) {
        std::string* field = equalFold(key, "version") ? &file.version
                             : equalFold(key, "url")   ? &file.url
                             : equalFold(key, "notes") ? &file.notes
                                                       : nullptr;
        if (field && !readText(value, *field)) return std::nullopt;
    }
    return file;
}

namespace {

// An announcement as published.
struct CentralAd {
    JSON id;  // any JSON value
    std::string title, body, text, link, linkText, label, until;

    // Steps 1 and 2 of taking an announcement over: the id's text, body
    // before text, linkText before label.
    NewsAd ad() const {
        NewsAd out;
        out.id = idText(id);
        out.title = title;
        out.until = until;
        out.text = body.empty() ? text : body;
        out.label = linkText.empty() ? label : linkText;
        out.link = link;
        return out;
    }
};

std::optional<CentralAd> readAd(const JSON& value) {
    CentralAd ad;
    if (value.is_null()) return ad;
    if (!value.is_object()) return std::nullopt;
    for (const auto& [key, member] : value.items()) {
        if (equalFold(key, "id")) {
            // A number that does not fit a double is refused, as a reader of
            // doubles refuses it.
            if (member.is_number_float() && !std::isfinite(member.get<double>())) return std::nullopt;
            ad.id = member;
            continue;
        }
        std::string* field = equalFold(key, "title")      ? &ad.title
                             : equalFold(key, "body")     ? &ad.body
                             : equalFold(key, "text")     ? &ad.text
                             : equalFold(key, "link")     ? &ad.link
                             : equalFold(key, "linkText") ? &ad.linkText
                             : equalFold(key, "label")    ? &ad.label
                             : equalFold(key, "until")    ? &ad.until
                                                          : nullptr;
        if (field && !readText(member, *field)) return std::nullopt;
    }
    return ad;
}

// The object-with-list shape: {"ads": [...]}.
std::optional<std::vector<CentralAd>> readAdList(const JSON& doc) {
    std::vector<CentralAd> ads;
    if (doc.is_null()) return ads;
    if (!doc.is_object()) return std::nullopt;
    for (const auto& [key, member] : doc.items()) {
        if (!equalFold(key, "ads")) continue;
        ads.clear();
        if (member.is_null()) continue;
        if (!member.is_array()) return std::nullopt;
        for (const auto& item : member) {
            auto ad = readAd(item);
            if (!ad) return std::nullopt;
            ads.push_back(std::move(*ad));
        }
    }
    return ads;
}

bool isHTTPS(std::string_view address) { return address.size() >= 8 && address.starts_with("https://"); }

std::string today() {
    auto local = platform::localTime(std::time(nullptr));
    return local ? dateText(*local) : std::string();
}

// ---- Numbers as announcement ids ---------------------------------------------

// A double in the shortest decimal form that reads back as the same value,
// written like printf's %g with that many digits: the exponent form when the
// decimal exponent is below -4 or at least 6 (one million gives 1e+06,
// 1234567 gives 1.234567e+06, 0.00001 gives 1e-05), the plain form otherwise
// (123456, 2.5, 0.0001). The exponent has a sign and at least two digits.
std::string shortestNumber(double value) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    std::string scientific(buffer, end);  // "-d.ddde+XX"
    size_t e = scientific.find('e');
    int exponent = std::stoi(scientific.substr(e + 1));
    if (exponent < -4 || exponent >= 6) return scientific;
    std::string sign = scientific[0] == '-' ? "-" : "";
    std::string digits;
    for (char c : scientific.substr(sign.size(), e - sign.size()))
        if (c != '.') digits += c;
    if (exponent < 0) return sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

// ---- The channel -------------------------------------------------------------

struct Channel {
    std::mutex lock;  // guards fetchedAt and record, held through a whole fetch
    std::optional<std::chrono::steady_clock::time_point> fetchedAt;
    News record;  // as fetched, before dismissed announcements are filtered out
};

Channel& channel() {
    static Channel c;
    return c;
}

News fetchFromSite() {
    News news;
    std::string base = siteHome() + "apps/" + std::string(identity::siteSlug) + "/";
    auto version = getJSON(base + "version.json");
    std::optional<VersionFile> file;
    if (version) file = readVersionFile(*version);
    if (!file) {
        news.error = true;
    } else {
        news.latest = file->version;
        news.notes = file->notes;
        news.url = isHTTPS(file->url) ? file->url : siteHome();
        news.newer = newerThan(file->version, identity::version);
    }
    if (auto ads = getJSON(base + "ads.json")) news.ads = adsFrom(*ads, today());
    return news;
}

}  // namespace

bool newerThan(std::string_view a, std::string_view b) {
    auto parts = [](std::string_view v) {
        std::array<unsigned long long, 3> numbers{};
        for (size_t part = 0; part < 3 && !v.empty(); ++part) {
            size_t dot = v.find('.');
            std::string_view piece = v.substr(0, dot);
            unsigned long long n = 0;
            for (char c : piece) {
                if (c < '0' || c > '9') break;
                n = n * 10 + static_cast<unsigned long long>(c - '0');
            }
            numbers[part] = n;
            if (dot == std::string_view::npos) break;
            v.remove_prefix(dot + 1);
        }
        return numbers;
    };
    auto x = parts(a), y = parts(b);
    for (size_t i = 0; i < 3; ++i)
        if (x[i] != y[i]) return x[i] > y[i];
    return false;
}

std::string idText(const JSON& id) {
    switch (id.type()) {
        case JSON::value_t::null:
        case JSON::value_t::discarded: return {};
        case JSON::value_t::string: return std::string(trimSpace(id.get_ref<const std::string&>()));
        case JSON::value_t::boolean: return id.get<bool>() ? "true" : "false";
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float: return shortestNumber(id.get<double>());
        default: return std::string(trimSpace(jsontext::write(id)));  // lists and objects: their compact JSON
    }
}

// Ids of this many bytes or more are not stored as dismissed.
constexpr std::size_t kLongestSeenID = 80;

// A dismissed id is stored only when shorter than 80 bytes, and an id made of a
// Hebrew title and text often is not. Such an id is replaced by "#" and the 16 hex
// digits of its 64-bit FNV-1a hash: short, the same on every fetch, and changed by
// any change of the text, as the long id would be.
static std::string digestID(std::string_view id) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char c : id) {
        hash ^= c;
        hash *= 0x100000001b3u;
    }
    std::string out = "#";
    for (int shift = 60; shift >= 0; shift -= 4) out += "0123456789abcdef"[(hash >> shift) & 0xf];
    return out;
}

std::vector<NewsAd> adsFrom(std::string_view json, std::string_view day) {
    JSON doc = JSON::parse(json, nullptr, false);
    if (doc.is_discarded()) return {};
    auto published = readAdList(doc);
    if (!published || published->empty()) {
        published.reset();
        if (auto one = readAd(doc)) published = std::vector<CentralAd>{std::move(*one)};
    }
    std::vector<NewsAd> ads;
    if (!published) return ads;
    for (const auto& central : *published) {
        NewsAd ad = central.ad();
        if (ad.title.empty() && ad.text.empty()) continue;
        if (!ad.until.empty() && ad.until < day) continue;
        if (ad.id.empty()) ad.id = ad.title + "|" + ad.text;
        if (ad.id.size() >= kLongestSeenID) ad.id = digestID(ad.id);
        if (!isHTTPS(ad.link)) ad.link.clear();
        ads.push_back(std::move(ad));
    }
    return ads;
}

JSON newsJSON(const News& news) {
    JSON ads = JSON::array();
    for (const auto& ad : news.ads) {
        JSON item = {{"id", ad.id}};
        if (!ad.title.empty()) item["title"] = ad.title;
        item["text"] = ad.text;
        if (!ad.link.empty()) item["link"] = ad.link;
        if (!ad.label.empty()) item["label"] = ad.label;
        if (!ad.until.empty()) item["until"] = ad.until;
        ads.push_back(std::move(item));
    }
    JSON out = {{"latest", news.latest}, {"url", news.url}};
    if (!news.notes.empty()) out["notes"] = news.notes;
    out["newer"] = news.newer;
    out["ads"] = std::move(ads);
    if (news.error) out["error"] = true;
    return out;
}

bool cacheFresh(std::optional<std::chrono::steady_clock::time_point> fetchedAt,
                std::chrono::steady_clock::time_point now) {
    return fetchedAt && now - *fetchedAt < cacheLife;
}

News fetchNews() {
    Channel& c = channel();
    std::lock_guard hold(c.lock);
    if (cacheFresh(c.fetchedAt, std::chrono::steady_clock::now())) return c.record;
    c.record = fetchFromSite();
    c.fetchedAt = std::chrono::steady_clock::now();
    return c.record;
}

Answer apiNews() {
    News news = fetchNews();  // the channel's lock is released before the preferences lock is taken
    Prefs prefs;
    {
        auto lock = lockPrefs();
        prefs = loadPrefs();
    }
    std::erase_if(news.ads, [&](const NewsAd& ad) {
        auto it = prefs.seen.find(ad.id);
        return it != prefs.seen.end() && it->second;
    });
    return newsJSON(news);
}

Answer apiAdseen(std::string_view body) {
    auto record = decodeRecord(body, {{"id", FieldKind::Text}});
    if (!record) return std::unexpected(record.error());
    std::string id = record->text("id");
    auto lock = lockPrefs();
    Prefs prefs = loadPrefs();
    if (!id.empty() && id.size() < kLongestSeenID) prefs.seen[id] = true;
    if (auto saved = savePrefs(prefs); !saved) return fail(std::string(texts::savingFailed), saved.error());
    return std::nullopt;
}
