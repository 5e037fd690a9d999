#include "news.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using jsontext::JSON;

TEST(NewerThan, ComparesThreeDottedNumbers) {
    struct Case {
        std::string a, b;
        bool newer;
    };
    std::vector<Case> cases = {
        {"1.0.1", "1.0.0", true},   {"1.0.0", "1.0.0", false},      {"1.1", "1.0.9", true},
        {"1.10.0", "1.9.0", true},  {"1.9.0", "1.10.0", false},     {"2.0.0-beta", "1.9", true},
        {"v2.0.0", "1.0.0", false}, {"1.0.0.5", "1.0.0", false},    {"1.0.0", "1.0.0.5", false},
        {"", "1.0.0", false},       {"1", "0.9.9", true},           {"1.2x.3", "1.2.2", true},
        {"0.0.1", "", true},        {"10.0.0", "9.99.99", true},    {"1..1", "1.0.0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(newerThan(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(IDText, GivesEachKindOfIDItsText) {
    struct Case {
        std::string json;
        std::string text;
    };
    std::vector<Case> cases = {
        {"\"  spring-sale \\t\"", "spring-sale"},
        {"\"\\u00a0\\u2003wide\\u3000\"", "wide"},
        {"\"\"", ""},
        {"null", ""},
        {"7", "7"},
        {"-3", "-3"},
        {"2.5", "2.5"},
        {"7.0", "7"},
        {"100", "100"},
        {"123456", "123456"},
        {"999999", "999999"},
        {"1000000", "1e+06"},
        {"1234567", "1.234567e+06"},
        {"12345678901234567890", "1.2345678901234567e+19"},
        {"0.0001", "0.0001"},
        {"0.00001", "1e-05"},
        {"0.1", "0.1"},
        {"1e21", "1e+21"},
        {"1e100", "1e+100"},
        {"true", "true"},
        {"false", "false"},
        {"[1, \"a\"]", "[1,\"a\"]"},
        {"{\"k\": [true]}", "{\"k\":[true]}"},
    };
    for (const auto& c : cases) EXPECT_EQ(idText(JSON::parse(c.json)), c.text) << c.json;
}

namespace {

// The announcements as "id|title|text|link|label|until" lines.
std::vector<std::string> lines(std::string_view json, std::string_view today = "2025-03-01") {
    std::vector<std::string> out;
    for (const auto& ad : adsFrom(json, today))
        out.push_back(ad.id + "|" + ad.title + "|" + ad.text + "|" + ad.link + "|" + ad.label + "|" + ad.until);
    return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(Ads, TakeOverTheFieldsTheWindowShows) {
    EXPECT_EQ(lines(R"({"ads":[{"id":" x ","title":"T","body":"B","text":"X","linkText":"more",
                        "label":"L","link":"https://a.example/p","until":"2025-03-09"}]})"),
              Lines{"x|T|B|https://a.example/p|more|2025-03-09"});
    EXPECT_EQ(lines(R"({"ads":[{"id":7,"text":"X","label":"L"}]})"), Lines{"7||X||L|"});
    // Without an id: the title and text joined.
    EXPECT_EQ(lines(R"({"ads":[{"title":"A","text":"B"},{"id":null,"title":"A"}]})"),
              (Lines{"A|B|A|B|||", "A||A||||"}));
    // Keys in other letter case still match.
    EXPECT_EQ(lines(R"({"ADS":[{"ID":"i","Title":"T","LINKTEXT":"go"}]})"), Lines{"i|T|||go|"});
}

TEST(Ads, IDsOf80BytesOrMoreBecomeAShortDigestOfThemselves) {
    const std::string title(40, 'T'), text(39, 'x');  // joined with "|": 80 bytes
    auto ads = adsFrom(R"({"ads":[{"title":")" + title + R"(","text":")" + text + R"("},
                                  {"title":")" + title + R"(","text":")" + text + R"(y"},
                                  {"id":")" + std::string(79, 'i') + R"(","title":"short enough"},
                                  {"id":")" + std::string(80, 'i') + R"(","title":"published, too long"}]})",
                       "2025-03-01");
    ASSERT_EQ(ads.size(), 4u);
    for (int i : {0, 1, 3}) EXPECT_TRUE(std::regex_match(ads[i].id, std::regex("#[0-9a-f]{16}"))) << ads[i].id;
    EXPECT_NE(ads[0].id, ads[1].id);  // another text, another id
    EXPECT_EQ(ads[2].id, std::string(79, 'i'));  // ids already stored as dismissed keep working
    EXPECT_EQ(adsFrom(R"({"title":")" + title + R"(","text":")" + text + R"("})", "2025-03-01")[0].id, ads[0].id);
}

TEST(Ads, DropWhatIsEmptyOrPastAndLinksThatAreNotHTTPS) {
    // "https://" alone is long enough to be kept.
    EXPECT_EQ(lines(R"({"ads":[{"id":"a","title":"on","until":"2025-03-01"},
                                {"id":"b","title":"gone","until":"2025-02-28"},
                                {"id":"c","title":"always"},
                                {"id":"d","title":"","text":"","link":"https://x.example/"},
                                {"id":"e","title":"plain","link":"http://x.example/"},
                                {"id":"f","title":"short","link":"https://"},
                                {"id":"g","title":"next year","until":"2026-01-01"}]})"),
              (Lines{"a|on||||2025-03-01", "c|always||||", "e|plain||||", "f|short||https://||",
                     "g|next year||||2026-01-01"}));
}

TEST(Ads, ReadEitherShapeAndNothingElse) {
    struct Case {
        std::string json;
        Lines ads;
    };
    std::vector<Case> cases = {
        {R"({"id":"one","title":"T"})", {"one|T||||"}},
        {R"({"ads":[],"title":"T"})", {"T||T||||"}},
        {R"({"ads":[]})", {}},
        {R"({"ads":null})", {}},
        {R"([{"title":"T"}])", {}},
        {R"("text")", {}},
        {"null", {}},
        // A wrong kind spoils the list; the top level may still be one announcement.
        {R"({"ads":[{"title":"ok"},{"title":5}]})", {}},
        {R"({"ads":[{"title":"ok"},{"title":5}],"title":"top"})", {"top||top||||"}},
        {R"({"ads":"none","text":"top"})", {"|top||top|||"}},
        {R"({"ads":[{"title":"ok"}, 3]})", {}},
        {R"({"ads":[{"title":"ok"}, null]})", {"ok||ok||||"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.json), c.ads) << c.json;
}

TEST(NewsJSON, KeepsTheRecordsKeyOrderAndLeavesOutEmptyMembers) {
    News bare;
    EXPECT_EQ(jsontext::write(newsJSON(bare)), R"({"latest":"","url":"","newer":false,"ads":[]})");
    News full;
    full.latest = "1.2.0";
    full.url = "https://a.example/";
    full.notes = "n";
    full.newer = true;
    full.error = true;
    full.ads = {NewsAd{"i", "", "", "", "", ""}, NewsAd{"j", "T", "X", "https://l.example/", "go", "2025-01-01"}};
    EXPECT_EQ(jsontext::write(newsJSON(full)),
              R"({"latest":"1.2.0","url":"https://a.example/","notes":"n","newer":true,"ads":[{"id":"i","text":""},)"
              R"({"id":"j","title":"T","text":"X","link":"https://l.example/","label":"go","until":"2025-01-01"}],)"
              R"("error":true})");
}

TEST(NewsCache, ServesForLessThanThirtyMinutesAfterAFetch) {
    auto fetched = std::chrono::steady_clock::now();
    EXPECT_FALSE(cacheFresh(std::nullopt, fetched));  // nothing fetched yet
    EXPECT_TRUE(cacheFresh(fetched, fetched));
    EXPECT_TRUE(cacheFresh(fetched, fetched + std::chrono::nanoseconds(1'799'999'999'999)));
    EXPECT_FALSE(cacheFresh(fetched, fetched + std::chrono::minutes(30)));
    EXPECT_FALSE(cacheFresh(fetched, fetched + std::chrono::hours(5)));
}
