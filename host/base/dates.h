// Dates and times as text. Pure functions, safe from any thread.
#pragma once

#include <chrono>
#include <string>

// A date and a time of day on the wall clock, in no particular zone.
struct CalendarTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The calendar time in UTC of a moment, to the whole second (rounded down).
CalendarTime utcTime(std::chrono::system_clock::time_point moment);

// "2023-11-14".
std::string dateText(const CalendarTime& t);

// RFC 3339: "2023-11-14T22:13:20", then a fraction of the second when `nanos`
// is not zero (up to nine digits, no trailing zeros), then "Z" when the
// offset from UTC is zero in whole minutes, else "+02:00" or "-03:30".
std::string rfc3339Text(const CalendarTime& t, long nanos = 0, long offsetSeconds = 0);
