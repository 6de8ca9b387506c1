#pragma once
#include <cstdint>

// Milliseconds of a monotonic clock; wraps like a 32-bit counter.
uint32_t GetTickCount();

struct LocalTime {
    int year;
    int month;  // 1..12
    int day;
    int dayOfWeek;  // 0 = Sunday
    int hour;
    int minute;
    int second;
    int milliseconds;
};

LocalTime GetLocalTime();

// Milliseconds since 1970 (UTC): how the program keeps moments it stores.
int64_t UnixTimeMs();
// The local time of such a moment.
LocalTime LocalTimeOf(int64_t unixMs);
// Local midnight that begins the day `daysBack` days before the day of `unixMs`, in the same
// milliseconds (a day may have 23 or 25 hours where the clocks change).
int64_t LocalMidnight(int64_t unixMs, int daysBack);
