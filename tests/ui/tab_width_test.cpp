#include "ui/tab_width.h"

#include <gtest/gtest.h>

namespace {

struct WidthCase {
    int strip, inset, padding, count, expected;
};

TEST(TabWidthTest, SharesTheStripWithinBounds) {
    const WidthCase cases[] = {
        {1000, 0, -1, 0, 180},    // no tab
        {1000, 0, -1, 4, 180},    // (1000 - 50 + 4) / 4 = 238: too wide
        {1000, 0, -1, 8, 119},    // (1000 - 50 + 8) / 8
        {1000, 7, -1, 8, 118},    // the left inset counts
        {1000, 0, -1, 5, 180},    // 190: too wide
        {1000, 0, -1, 6, 159},
        {1000, 0, -1, 80, 12},
        {1000, 0, -1, 94, 11},
        {1000, 0, -1, 100, 180},  // 10 is too narrow
        {30, 0, -1, 1, 180},      // negative share
        {-5, 0, -1, 2, 180},
        {2147483647, 0, -2147483647 - 1, 1, 180},  // no overflow at the ends of int
    };
    for (const WidthCase& c : cases) {
        EXPECT_EQ(TabWidth(c.strip, c.inset, c.padding, c.count), c.expected)
            << c.strip << " " << c.inset << " " << c.padding << " " << c.count;
    }
}

}  // namespace
