/*
 * Reads the monotonic and real-time clocks and turns real-time milliseconds into local calendar
 * fields and local midnights through localtime_r and mktime.
 */
#include "platform/clock.h"

#include <time.h>

uint32_t GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    // Keeping only the low 32 bits makes the count wrap about every 49.7 days.
    return static_cast<uint32_t>(ms);
}

LocalTime GetLocalTime() { return LocalTimeOf(UnixTimeMs()); }

int64_t UnixTimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

// The whole seconds of a moment, rounded down also before 1970.
time_t SecondsOf(int64_t unixMs) {
    // Negative moments round toward earlier seconds: -1 ms gives -((999+1)/1000) = -1 s, and -1001
    // ms gives -2 s.
    return static_cast<time_t>(unixMs >= 0 ? unixMs / 1000 : -((999 - unixMs) / 1000));
}

}  // namespace

LocalTime LocalTimeOf(int64_t unixMs) {
    const time_t seconds = SecondsOf(unixMs);
    tm parts{};
    localtime_r(&seconds, &parts);
    // The millisecond field is the remainder after those seconds, so it stays in 0..999; -1 ms
    // gives 999.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday,        parts.tm_wday,
                     parts.tm_hour,        parts.tm_min,
                     parts.tm_sec,         static_cast<int>(unixMs - seconds * int64_t{1000})};
}

int64_t LocalMidnight(int64_t unixMs, int daysBack) {
    const time_t seconds = SecondsOf(unixMs);
    tm midnight{};
    localtime_r(&seconds, &midnight);
    midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
    // The day may drop below 1. mktime normalises it into the previous month, and tm_isdst = -1
    // lets it choose daylight saving for that date rather than keep today's flag.
    midnight.tm_mday -= daysBack;
    midnight.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&midnight)) * 1000;
}
