/*
 * Pins down the text form of a saved item's time and the JSON list of saved items. Both depend on
 * the local time zone, so the tests set TZ through LocalZone first.
 */
#include "library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Sets TZ for the life of the object and puts the earlier value back.
class LocalZone {
public:
    explicit LocalZone(const char* zone) {
        // Copied into a string, because the setenv below may invalidate the pointer from getenv.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A variable that was not set before is removed again; an empty TZ would not mean the same as
    // none.
    ~LocalZone() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

// Sets known, unlike the default-built item in the last time case, which expects the year-one
// text. Time 0 with known set is a real date in 1970.
SavedItem at(time_t seconds, long nanos) {
    SavedItem item;
    item.updated = timespec{seconds, nanos};
    item.known = true;
    return item;
}

}  // namespace

TEST(UpdatedText, WritesLocalTimeWithOffsetAndShortFraction) {
    struct Case {
        const char* zone;  // POSIX form: the name, then hours west of UTC
        SavedItem item;
        std::string expected;
    };
    // The POSIX sign is the reverse of the printed one: NST+3:30 lies west, so 22:13:20 UTC
    // becomes 18:43:20-03:30.
    const time_t t = 1700000000;  // 2023-11-14 22:13:20 UTC
    std::vector<Case> cases = {
        {"UTC0", at(t, 0), "2023-11-14T22:13:20Z"},
        {"IST-2", at(t, 0), "2023-11-15T00:13:20+02:00"},
        {"NST+3:30", at(t, 0), "2023-11-14T18:43:20-03:30"},
        {"UTC0", at(t, 500000000), "2023-11-14T22:13:20.5Z"},
        {"UTC0", at(t, 123456789), "2023-11-14T22:13:20.123456789Z"},
        {"UTC0", at(t, 1000), "2023-11-14T22:13:20.000001Z"},
        {"IST-2", at(0, 0), "1970-01-01T02:00:00+02:00"},
        {"IST-2", SavedItem{}, "0001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        // Lives for one pass, so TZ is put back before the next case.
        LocalZone zone(c.zone);
        EXPECT_EQ(updatedText(c.item), c.expected) << c.zone << " " << c.item.updated.tv_nsec;
    }
}

TEST(SavedJson, ListsEntriesInTheirFieldOrderAndEmptyAsAList) {
    LocalZone zone("UTC0");
    EXPECT_EQ(jsontext::write(savedJson({})), "[]");
    SavedItem item = at(1700000000, 0);
    item.id = "0123456789abcdef0123";
    item.title = "<b>";
    EXPECT_EQ(jsontext::write(savedJson({item})),
              R"([{"id":"0123456789abcdef0123","title":"\u003cb\u003e","summary":"","updated":"2023-11-14T22:13:20Z"}])");
}
