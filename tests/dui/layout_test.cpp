#include <gtest/gtest.h>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/control_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "tests/dui/test_app.h"

namespace {

struct LayoutCase {
    const char* name;
    const char16_t* skin;
    RECT area;
    std::vector<std::pair<std::u16string, RECT>> expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(LayoutTest, PlacesChildren) {
    const LayoutCase& c = GetParam();
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(c.skin, u"", nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);
    root->SetPos(c.area);
    for (const auto& [name, rc] : c.expected) {
        CControlUI* control = pm.FindControl(name);
        ASSERT_NE(control, nullptr) << QString::fromStdU16String(name).toStdString();
        const RECT& pos = control->GetPos();
        EXPECT_EQ(pos, rc) << QString::fromStdU16String(name).toStdString() << " is at " << pos.left
                           << "," << pos.top << "," << pos.right << "," << pos.bottom;
    }
}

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
};

INSTANTIATE_TEST_SUITE_P(Skins, LayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return "case" + std::to_string(row.index); });

}  // namespace
