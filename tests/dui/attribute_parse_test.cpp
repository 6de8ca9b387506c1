/*
 * Table tests of the skin attribute parsers for colours, integers, rectangles, sizes, booleans and
 * quoted image descriptions. Each parser returns whether it could read the text and writes its
 * output only on success. So every row sets the output to a known value first and checks that a
 * failed parse leaves it unchanged.
 */
#include "dui/controls/internal/attribute_parse.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using dui::ImageAttribute;
using dui::ParseBool;
using dui::ParseColor;
using dui::ParseInt;
using dui::ParseRect;
using dui::ParseSize;

TEST(AttributeParseTest, ColorForms) {
    struct Row {
        const char16_t* text;
        bool ok;
        DWORD value;
    };
    // Six hex digits get an opaque FF alpha and 0x takes all eight as given; surrounding spaces
    // are allowed and a bare decimal is read as the value, but five digits, non-hex digits and
    // names fail.
    const Row rows[] = {
        {u"#FF37BA0C", true, 0xFF37BA0C},
        {u"#37BA0C", true, 0xFF37BA0C},
        {u"0x0037BA0C", true, 0x0037BA0C},
        {u" #ffaaaaaa ", true, 0xFFAAAAAA},
        {u"255", true, 255},
        {u"", false, 0},
        {u"#12345", false, 0},
        {u"#GG000000", false, 0},
        {u"green", false, 0},
    };
    for (const Row& row : rows) {
        // No row parses to this value, so a failed parse that wrote anything would show.
        DWORD color = 0xDEADBEEF;
        EXPECT_EQ(ParseColor(row.text, &color), row.ok)
            << QString::fromStdU16String(row.text).toStdString();
        EXPECT_EQ(color, row.ok ? row.value : 0xDEADBEEF);
    }
}

TEST(AttributeParseTest, NumbersLeaveTheOutputAloneWhenUnreadable) {
    struct Row {
        const char16_t* text;
        bool ok;
        RECT rect;
    };
    // One number fills all four sides, while three or five parts or a non-number fail.
    const Row rows[] = {
        {u"1,2,3,4", true, {1, 2, 3, 4}},
        {u" 7, 7 ,0,0", true, {7, 7, 0, 0}},
        {u"-11,0,0,0", true, {-11, 0, 0, 0}},
        {u"5", true, {5, 5, 5, 5}},
        {u"", false, {9, 9, 9, 9}},
        {u"1,2,3", false, {9, 9, 9, 9}},
        {u"1,2,x,4", false, {9, 9, 9, 9}},
        {u"1,2,3,4,5", false, {9, 9, 9, 9}},
        // Held at the limit, whatever the type of the number would have been.
        {u"2147483647,-2147483648,100001,-99999999999", true, {100000, -100000, 100000, -100000}},
        {u"99999999999999999999", false, {9, 9, 9, 9}},
    };
    for (const Row& row : rows) {
        RECT rect{9, 9, 9, 9};
        EXPECT_EQ(ParseRect(row.text, &rect), row.ok)
            << QString::fromStdU16String(row.text).toStdString();
        EXPECT_EQ(rect, row.rect) << QString::fromStdU16String(row.text).toStdString();
    }
    int value = 42;
    EXPECT_FALSE(ParseInt(u"", &value));
    EXPECT_FALSE(ParseInt(u"wide", &value));
    EXPECT_EQ(value, 42);
    SIZE size{3, 4};
    EXPECT_FALSE(ParseSize(u"big", &size));
    EXPECT_EQ(size.cx, 3);
    EXPECT_TRUE(ParseSize(u"1280,760", &size));
    EXPECT_EQ(size.cy, 760);
    bool flag = true;
    // Only known words count: yes is rejected, and flag keeps true.
    EXPECT_FALSE(ParseBool(u"yes", &flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(ParseBool(u"false", &flag));
    EXPECT_FALSE(flag);
}

// Pairs like key='value' take single or double quotes; text with no = is the file itself, an
// unterminated quote runs to the end, and a missing key gives an empty string.
TEST(AttributeParseTest, ImageDescriptions) {
    const std::u16string tab = u"file='Tab/tab_1.png' corner='21,2,22,2'";
    EXPECT_EQ(ImageAttribute(tab, u"file"), u"Tab/tab_1.png");
    EXPECT_EQ(ImageAttribute(tab, u"corner"), u"21,2,22,2");
    EXPECT_EQ(ImageAttribute(tab, u"fade"), u"");
    EXPECT_EQ(ImageAttribute(u"SysBtn/btn_min_1.png", u"file"), u"SysBtn/btn_min_1.png");
    EXPECT_EQ(ImageAttribute(u"SysBtn/btn_min_1.png", u"corner"), u"");
    EXPECT_EQ(ImageAttribute(u"file=\"my file.png\" fade='128'", u"file"), u"my file.png");
    EXPECT_EQ(ImageAttribute(u"file='unterminated", u"file"), u"unterminated");
    EXPECT_EQ(ImageAttribute(u"=", u"file"), u"");
}

}  // namespace
