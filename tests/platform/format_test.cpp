/*
 * Checks FormatWide against expected wide strings. The first argument caps the result in
 * characters, and the conversions follow printf, with long treated as 32 bits. An argument whose
 * type does not fit its conversion prints nothing, while the rest of the format goes on.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FormatTest, Conversions) {
    struct Row {
        std::u16string got;
        std::u16string want;
    };
    // Worked values: 4294967297 is 2^32 + 1, so its low 32 bits print as 1, and -1 under %u prints
    // as 2^32 - 1.
    const Row rows[] = {
        {FormatWide(100, u"%d-%02d-%02d", 2016, 7, 5), u"2016-07-05"},
        {FormatWide(100, u"%02d:%02d:%02d", 9, 3, 27), u"09:03:27"},
        {FormatWide(100, u"%s [%X] %s", u"t", 0xab12u, u"m"), u"t [AB12] m"},
        {FormatWide(100, u"%lld", -5990000000LL), u"-5990000000"},
        {FormatWide(100, u"%I64d", 5990000000LL), u"5990000000"},
        // long is 32 bits there: %d and %ld print the low 32 bits.
        {FormatWide(100, u"%d", 4294967297LL), u"1"},
        {FormatWide(100, u"%ld", -1), u"-1"},
        {FormatWide(100, u"%u", -1), u"4294967295"},
        {FormatWide(100, u"%.2f|%.1f", 12.345, 0.05), u"12.35|0.1"},
        {FormatWide(100, u"%5s|%-5s|%.2s", u"ab", u"cd", u"xyz"), u"   ab|cd   |xy"},
        {FormatWide(100, u"100%%"), u"100%"},
        {FormatWide(100, u"%s", "narrow"), u"narrow"},
        {FormatWide(100, u"%c%c", u'中', 65), u"中A"},
        {FormatWide(100, u"%*d", 4, 7), u"   7"},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(FormatTest, MismatchedOrMissingArgumentsPrintNothing) {
    EXPECT_EQ(FormatWide(100, u"[%d]", u"text"), u"[]");
    EXPECT_EQ(FormatWide(100, u"[%s]", 5), u"[]");
    EXPECT_EQ(FormatWide(100, u"[%s][%d]"), u"[][]");
    // A lone percent at the end and an unknown conversion are both kept as written.
    EXPECT_EQ(FormatWide(100, u"50%"), u"50%");
    EXPECT_EQ(FormatWide(100, u"%q"), u"%q");
    // A floating-point value where an integer is wanted, in range or not.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An integer conversion refuses every floating value, even the whole 7.0f below, and %c
    // refuses 65.0 as well.
    EXPECT_EQ(FormatWide(100, u"[%d][%i][%u][%x]", 2.5, nan, 1e300, -1e30), u"[][][][]");
    EXPECT_EQ(FormatWide(100, u"[%lld][%I64u][%X][%o]", 1e19, -inf, 7.0f, 8.0), u"[][][][]");
    EXPECT_EQ(FormatWide(100, u"[%c][%c]", 65.0, inf), u"[][]");
    // A width of 1e300 is dropped, yet the 7 after it still prints; %g accepts the plain integer
    // 3.
    EXPECT_EQ(FormatWide(100, u"[%*d]", 1e300, 7), u"[7]");
    EXPECT_EQ(FormatWide(100, u"[%.1f][%g]", 2.5, 3), u"[2.5][3]");
}

TEST(FormatTest, CutsAtTheLimit) {
    EXPECT_EQ(FormatWide(3, u"%s", u"abcdef"), u"abc");
    EXPECT_EQ(FormatWide(5, u"ab%dcd", 12345), u"ab123");
    EXPECT_EQ(FormatWide(0, u"abc"), u"");
    // A huge width cannot push the result past the limit, so four characters come out.
    EXPECT_EQ(FormatWide(4, u"%999999999d", 1).size(), 4u);
}

}  // namespace
