#include "platform/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// Sets the local time zone for the test and puts the old one back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", old_.c_str(), 1);
        }
        tzset();
    }

private:
    std::string old_;
};

TEST(Clock, MomentsInLocalTime) {
    TimeZone beijing("Asia/Shanghai");
    const LocalTime t = LocalTimeOf(1749708202345);  // 2025-06-12 06:03:22.345 UTC
    EXPECT_EQ(t.year, 2025);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 12);
    EXPECT_EQ(t.dayOfWeek, 4);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 3);
    EXPECT_EQ(t.second, 22);
    EXPECT_EQ(t.milliseconds, 345);
    const LocalTime before1970 = LocalTimeOf(-1);  // 1970-01-01 07:59:59.999 in Beijing
    EXPECT_EQ(before1970.hour, 7);
    EXPECT_EQ(before1970.second, 59);
    EXPECT_EQ(before1970.milliseconds, 999);
}

TEST(Clock, MidnightsCountCalendarDaysAcrossClockChanges) {
    const struct {
        const char* zone;
        int64_t moment;
        int daysBack;
        int64_t midnight;
    } rows[] = {
        {"Asia/Shanghai", 1749708202000, 0, 1749657600000},  // 06-12 14:03 -> 06-12 00:00
        {"Asia/Shanghai", 1749708202000, 6, 1749139200000},  // -> 06-06 00:00
        {"Asia/Shanghai", 1749657600000, 0, 1749657600000},  // midnight itself
        // Berlin went to summer time on 2025-03-30: the day six days before 03-31, 03-25, began
        // at 23:00 UTC, the 31st at 22:00 UTC.
        {"Europe/Berlin", 1743415200000, 0, 1743372000000},  // 03-31 12:00 CEST -> 03-30 22:00Z
        {"Europe/Berlin", 1743415200000, 6, 1742857200000},  // -> 03-24 23:00Z
    };
    for (const auto& row : rows) {
        TimeZone zone(row.zone);
        EXPECT_EQ(LocalMidnight(row.moment, row.daysBack), row.midnight)
            << row.zone << " " << row.moment << " " << row.daysBack;
    }
}

}  // namespace
