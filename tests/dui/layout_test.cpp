/*
 * Checks how skins written as XML strings are laid out. Each case builds its tree with
 * CDialogBuilder into a paint manager, positions the root, paints it onto a 200×200 image and
 * compares the rectangles of named children with expected ones. The cases cover insets, gaps,
 * padding, hidden and fixed-size children, min and max bounds, centring, nesting, scrolling, and
 * sums past an int that must stop at kCoordinateLimit. A separate table checks ThumbIn, which
 * places a scroll-bar thumb inside its track.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/control_ui.h"
#include "dui/controls/internal/layout_math.h"
#include "dui/controls/paint_manager_ui.h"
#include "tests/dui/test_app.h"

namespace {

using dui::kCoordinateLimit;

struct LayoutCase {
    const char* name;
    std::u16string skin;
    RECT area;
    std::vector<std::pair<std::u16string, RECT>> expected;
};

// A layout of 6,000 children 100,000 gaps apart, the last named "last": together they are
// longer than an int.
std::u16string ManyChildren(const std::u16string& layout, const char16_t* child) {
    // The opening tag keeps the whole layout string, attributes included, while the closing tag
    // uses only the element name before the first space.
    std::u16string skin = u"<" + layout + u" childpadding='100000'>";
    // 5,999 unnamed children plus the named last one make 6,000. Vertically, each child takes
    // 100,000 of height, 200,000 of padding and a 100,000 gap, about 400,000 in all. Times 6,000
    // that is 2.4 billion, past INT_MAX (2,147,483,647).
    for (int i = 1; i < 6000; ++i) skin += u"<Control " + std::u16string(child) + u"/>";
    return skin + u"<Control name='last' " + child + u"/></" + layout.substr(0, layout.find(u' ')) +
           u">";
}

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(LayoutTest, PlacesAndPaintsChildren) {
    const LayoutCase& c = GetParam();
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(c.skin, u"", nullptr, &pm);
    // A skin that fails to build gives null, and the case stops here.
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);
    root->SetPos(c.area);
    // Some areas are larger than the canvas; the pixels are never checked, only that painting
    // finishes.
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    root->DoPaint(painter, c.area);
    // Positions are read only after both SetPos and DoPaint, so the rectangles reflect whatever
    // either of them set.
    for (const auto& [name, rc] : c.expected) {
        CControlUI* control = pm.FindControl(name);
        ASSERT_NE(control, nullptr) << QString::fromStdU16String(name).toStdString();
        const RECT& pos = control->GetPos();
        EXPECT_EQ(pos, rc) << QString::fromStdU16String(name).toStdString() << " is at " << pos.left
                           << "," << pos.top << "," << pos.right << "," << pos.bottom;
    }
}

// Worked example for the first case: the inset leaves 280 pixels from x 10, three gaps take 12, a
// takes 50, and d takes 30 plus 5 of side padding. That leaves 183 for b and c, which get 91 and
// 92, so b spans 64 to 155 and c spans 159 to 251. d starts after c's gap and its own left padding
// of 3, at 258, and its top padding of 1 puts it at 6 to 26.
const LayoutCase kCases[] = {
    {"fixed widths, shared rest, inset, gaps, padding, hidden child",
     u"<HorizontalLayout inset='10,5,10,5' childpadding='4'>"
     u"<Control name='a' width='50'/><Control name='b'/>"
     u"<Control name='hidden' width='40' visible='false'/><Control name='c'/>"
     u"<Control name='d' width='30' height='20' padding='3,1,2,0'/></HorizontalLayout>",
     {0, 0, 300, 40},
     {{u"a", {10, 5, 60, 35}},
      {u"b", {64, 5, 155, 35}},
      {u"c", {159, 5, 251, 35}},
      {u"d", {258, 6, 288, 26}}}},
    {"negative child padding overlaps neighbours",
     u"<VerticalLayout childpadding='-1'><Control name='a' height='30'/>"
     u"<Control name='b' height='30'/><Control name='c'/></VerticalLayout>",
     {0, 0, 200, 100},
     {{u"a", {0, 0, 200, 30}}, {u"b", {0, 29, 200, 59}}, {u"c", {0, 58, 200, 100}}}},
    {"a hidden control takes no space and no gap",
     u"<VerticalLayout childpadding='10'><Control name='a' height='20'/>"
     u"<Control height='20' visible='false'/><Control name='b' height='20'/></VerticalLayout>",
     {0, 0, 50, 200},
     {{u"a", {0, 0, 50, 20}}, {u"b", {0, 30, 50, 50}}}},
    {"fixed size wider than the room is kept, sharers get nothing",
     u"<HorizontalLayout><Control name='a' width='120'/><Control name='b'/></HorizontalLayout>",
     {0, 0, 100, 10},
     {{u"a", {0, 0, 120, 10}}, {u"b", {120, 0, 120, 10}}}},
    {"nested layouts and centred children",
     u"<VerticalLayout inset='1,1,1,1' childalign='center'><HorizontalLayout name='row' "
     u"height='30' childvalign='vcenter'><Control name='icon' width='16' height='16'/>"
     u"</HorizontalLayout><Control name='button' width='100' height='20'/></VerticalLayout>",
     {0, 0, 202, 100},
     {{u"row", {1, 1, 201, 31}}, {u"icon", {1, 8, 17, 24}}, {u"button", {51, 31, 151, 51}}}},
    {"minimum and maximum bound a shared size",
     u"<HorizontalLayout><Control name='a' maxwidth='30'/><Control name='b' minwidth='80'/>"
     u"</HorizontalLayout>",
     {0, 0, 100, 10},
     {{u"a", {0, 0, 30, 10}}, {u"b", {30, 0, 110, 10}}}},
    {"extreme inset and child padding are held at the attribute limit",
     u"<HorizontalLayout inset='2000000000,0,0,0' childpadding='2147483647'>"
     u"<Control name='a' width='10'/><Control name='b' width='10'/>"
     u"<Control name='c' width='99999999999'/></HorizontalLayout>",
     {0, 0, 100, 10},
     {{u"a", {100000, 0, 100010, 10}},
      {u"b", {200010, 0, 200020, 10}},
      {u"c", {300020, 0, 310019, 10}}}},
    // Found by fuzzing: painting it divided by zero (an inset larger than the layout made a
    // negative room with a scroll range that cancelled it).
    {"a scrolling layout with an inset and no room paints",
     u"<VerticalLayout name='root' vscrollbar='1' inset='1'/>",
     {0, 0, 0, 0},
     {{u"root", {0, 0, 0, 0}}}},
    // Found by fuzzing: track * track overflowed while painting the scroll bar.
    {"a scrolling layout taller than 46,340 pixels paints",
     u"<VerticalLayout vscrollbar='1'><Control name='tall' height='100000' maxheight='100000'/>"
     u"</VerticalLayout>",
     {0, 0, 200, 50000},
     {{u"tall", {0, 0, 194, 100000}}}},
    // Found by fuzzing: the sums of lengths, paddings and gaps overflowed; positions past the
    // limit are held there.
    {"children longer than an int together stop at the coordinate limit",
     ManyChildren(u"VerticalLayout vscrollbar='1'",
                  u"height='100000' maxheight='100000' padding='0,100000,0,100000'"),
     {0, 0, 200, 600},
     {{u"last", {0, kCoordinateLimit, 194, kCoordinateLimit + 100000}}}},
    {"children wider than an int together stop at the coordinate limit",
     ManyChildren(u"HorizontalLayout",
                  u"width='100000' maxwidth='100000' padding='100000,0,100000,0'"),
     {0, 0, 600, 20},
     {{u"last", {kCoordinateLimit, 0, kCoordinateLimit + 100000, 20}}}},
};

// Instances are named case0, case1 and so on by index, because the descriptive names contain
// spaces and commas, which gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Skins, LayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(ScrollThumb, StandsInItsTrackWhateverTheLengths) {
    struct Row {
        // The rows agree with a thumb length of track × track / (track + range), raised to 20 but
        // never beyond the track, and an offset of (track − length) × pos / range with pos held at
        // range. For example, 100, 10000, 5000 gives 0.99, raised to 20, and then (100 − 20) ×
        // 5000 / 10000 = 40. A track of zero or less, or a range of zero, gives 0 and 0.
        int track, range, pos;
        dui::ScrollThumb thumb;
    } rows[] = {
        {100, 100, 0, {0, 50}},
        {100, 100, 100, {50, 50}},
        {100, 100, 500, {50, 50}},
        {100, 10000, 5000, {40, 20}},
        {10, 100, 100, {0, 10}},
        // track * track is past an int from 46,341 on.
        {46341, 46341, 46341, {23171, 23170}},
        {50000, 50000, 25000, {12500, 25000}},
        {kCoordinateLimit,
         kCoordinateLimit,
         kCoordinateLimit,
         {kCoordinateLimit / 2, kCoordinateLimit / 2}},
        {0, 2, 0, {0, 0}},
        {-2, 2, 1, {0, 0}},
        {100, 0, 0, {0, 0}},
    };
    for (const Row& row : rows) {
        // The inputs are printed with each failure because the table rows have no names.
        const dui::ScrollThumb thumb = dui::ThumbIn(row.track, row.range, row.pos);
        EXPECT_EQ(thumb.offset, row.thumb.offset)
            << row.track << " " << row.range << " " << row.pos;
        EXPECT_EQ(thumb.length, row.thumb.length)
            << row.track << " " << row.range << " " << row.pos;
    }
}

}  // namespace
