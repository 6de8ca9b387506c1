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
