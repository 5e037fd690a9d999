#include "dates.h"

#include <cstdio>

CalendarTime utcTime(std::chrono::system_clock::time_point moment) {
    using namespace std::chrono;
    const auto secs = floor<seconds>(moment);
    const auto day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss hms{secs - day};
    return {static_cast<int>(ymd.year()),        static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

std::string dateText(const CalendarTime& t) {
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.year, t.month, t.day);
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string rfc3339Text(const CalendarTime& t, long nanos, long offsetSeconds) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                          t.minute, t.second);
    std::string out(buffer, static_cast<std::size_t>(n));
    if (nanos > 0) {
        std::snprintf(buffer, sizeof buffer, ".%09ld", nanos);
        std::string fraction(buffer);
        while (fraction.back() == '0') fraction.pop_back();
        out += fraction;
    }
    long offset = offsetSeconds / 60;  // whole minutes
    if (offset == 0) {
        out += 'Z';
    } else {
        char sign = offset < 0 ? '-' : '+';
        if (offset < 0) offset = -offset;
        std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", sign, offset / 60, offset % 60);
        out += buffer;
    }
    return out;
}
