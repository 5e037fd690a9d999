#include "dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Dates, UTCTimeOfAMoment) {
    using namespace std::chrono;
    struct Case {
        sys_seconds moment;
        CalendarTime expected;
    };
    const std::vector<Case> cases = {
        {sys_seconds{seconds{0}}, {1970, 1, 1, 0, 0, 0}},
        {sys_seconds{seconds{1700000000}}, {2023, 11, 14, 22, 13, 20}},
        {sys_days{year{2024} / February / 29} + hours{23} + minutes{59} + seconds{59}, {2024, 2, 29, 23, 59, 59}},
        {sys_seconds{seconds{-1}}, {1969, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        CalendarTime t = utcTime(c.moment);
        EXPECT_EQ(rfc3339Text(t), rfc3339Text(c.expected));
        EXPECT_EQ(t.year, c.expected.year);
        EXPECT_EQ(t.second, c.expected.second);
    }
    // A fraction of a second is dropped, not rounded.
    auto late = sys_seconds{seconds{1700000000}} + milliseconds{999};
    EXPECT_EQ(rfc3339Text(utcTime(time_point_cast<system_clock::duration>(late))), "2023-11-14T22:13:20Z");
}

TEST(Dates, DateTextIsYearMonthDay) {
    EXPECT_EQ(dateText({2024, 3, 7, 23, 59, 59}), "2024-03-07");
    EXPECT_EQ(dateText({1, 1, 1}), "0001-01-01");
    EXPECT_EQ(dateText({12345, 12, 31}), "12345-12-31");
}

TEST(Dates, RFC3339TextWithFractionAndOffset) {
    struct Case {
        long nanos, offsetSeconds;
        std::string expected;
    };
    const CalendarTime t{2023, 11, 14, 22, 13, 20};
    const std::vector<Case> cases = {
        {0, 0, "2023-11-14T22:13:20Z"},
        {500000000, 0, "2023-11-14T22:13:20.5Z"},
        {123456789, 0, "2023-11-14T22:13:20.123456789Z"},
        {1000, 0, "2023-11-14T22:13:20.000001Z"},
        {1, 0, "2023-11-14T22:13:20.000000001Z"},
        {0, 7200, "2023-11-14T22:13:20+02:00"},
        {0, -12600, "2023-11-14T22:13:20-03:30"},
        {0, 45 * 60 + 13 * 3600, "2023-11-14T22:13:20+13:45"},
        {0, 59, "2023-11-14T22:13:20Z"},          // less than a minute counts as none
        {0, -3659, "2023-11-14T22:13:20-01:00"},  // whole minutes toward zero
        {250000000, 3600, "2023-11-14T22:13:20.25+01:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(rfc3339Text(t, c.nanos, c.offsetSeconds), c.expected);
}
