/*
 * Drives the Qt-backed controls through skin windows built from XML strings: SkinWindow parses the
 * skin, Create or Open builds the window, and FindControl fetches controls by name. Messages sent
 * to the window play the part of mouse input. Notifications the window receives collect in
 * wnd.seen, which the tests read after each step. ControlsTest makes sure the application object
 * exists before any window is built, and the HtmlText test needs none.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <thread>

#include "dui/controls/edit_ui.h"
#include "dui/controls/internal/html_text.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/list_text_element_ui.h"
#include "dui/controls/list_ui.h"
#include "dui/controls/progress_ui.h"
#include "dui/controls/rich_edit_ui.h"
#include "dui/controls/ring_ui.h"
#include "dui/core/window_api.h"
#include "tests/dui/skin_window.h"
#include "tests/dui/test_app.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

// A 600×300 list that shows HTML in its rows, with a hidden header of three columns, the second 80
// and the third 200 pixels wide.
constexpr char16_t kListSkin[] =
    u"<Window size='600,300'><VerticalLayout>"
    u"<ListEx name='list_download' header='hidden' itemshowhtml='true' itemaltbk='true' "
    u"vscrollbar='true'><ListHeader><ListHeaderItem text='文件名'/>"
    u"<ListHeaderItem text='大小' width='80'/><ListHeaderItem text='操作' width='200'/>"
    u"</ListHeader></ListEx></VerticalLayout></Window>";

TEST_F(ControlsTest, ClickOnALinkSendsLinkWithItsIndexAndWord) {
    SkinWindow wnd(kListSkin);
    ASSERT_NE(wnd.Create(nullptr, u"list", WS_VISIBLE, 0), nullptr);
    auto* list = static_cast<CListUI*>(wnd.GetPaintManager().FindControl(u"list_download"));
    ASSERT_NE(list, nullptr);
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(50);
    row->SetUserData(u"key-1");
    list->Add(row);
    row->SetText(0, u" a.zip");
    row->SetText(1, u"1.0 MB");
    row->SetText(2, u"<a stopdown>停止</a>  <a opendir>文件夹</a>  <a delfile>删除</a>");
    wnd.GetPaintManager().UpdateLayout();
    // Three <a> tags give three links; indices start at 0, so index 3 is past the end and yields
    // null.
    ASSERT_EQ(row->GetLinkCount(), 3);
    EXPECT_EQ(*row->GetLinkContent(1), u"opendir");
    EXPECT_EQ(row->GetLinkContent(3), nullptr);

    // The hidden header still lays out the columns: the links sit in the last 200 pixels.
    const RECT& rc = row->GetPos();
    bool clicked = false;
    // Link positions depend on text layout, so this sweeps the last column in 2-pixel steps at the
    // row's middle height and sends move, down and up until a notification arrives.
    for (int x = rc.right - 200; x < rc.right && !clicked; x += 2) {
        LPARAM pos = MAKELPARAM(x, (rc.top + rc.bottom) / 2);
        wnd.SendMessage(WM_MOUSEMOVE, 0, pos);
        wnd.SendMessage(WM_LBUTTONDOWN, 1, pos);
        wnd.SendMessage(WM_LBUTTONUP, 0, pos);
        clicked = !wnd.seen.empty();
    }
    ASSERT_TRUE(clicked);
    const SeenNotify& link = wnd.seen.front();
    EXPECT_EQ(link.type, u"link");
    // wParam carries the row's index, 0 here, and userData the row's user data.
    EXPECT_EQ(link.wParam, 0u);
    EXPECT_EQ(link.userData, u"key-1");
    // The owner is the list, and the list is also the parent's parent, with one container in
    // between.
    EXPECT_EQ(row->GetOwner(), list);
    EXPECT_EQ(row->GetParent()->GetParent(), list);

    // Plain text is no link.
    wnd.seen.clear();
    // A click in the first column, on plain text, selects row 0 but sends nothing.
    LPARAM name = MAKELPARAM(rc.left + 10, (rc.top + rc.bottom) / 2);
    wnd.SendMessage(WM_LBUTTONDOWN, 1, name);
    wnd.SendMessage(WM_LBUTTONUP, 0, name);
    EXPECT_TRUE(wnd.seen.empty());
    EXPECT_EQ(list->GetCurSel(), 0);
}

// Runs split plain text from link text; only &lt;, &gt; and &amp; are decoded, once each, so
// &amp;lt; yields &lt; while &quot; and a bare & stay as written.
TEST(HtmlText, CharacterReferencesKeepTextOutOfTheTags) {
    const struct {
        const char16_t* html;
        std::vector<std::pair<QString, std::u16string>> runs;  // text, link word
    } rows[] = {
        {u"a &lt;b&gt; &amp; c", {{"a <b> & c", u""}}},
        {u"&lt;a open&gt;x", {{"<a open>x", u""}}},
        {u"&amp;lt;", {{"&lt;", u""}}},
        {u"AT&T &quot;", {{"AT&T &quot;", u""}}},
        {u"<a copy>复制 &amp; 粘贴</a> &gt;", {{"复制 & 粘贴", u"copy"}, {" >", u""}}},
    };
    for (const auto& row : rows) {
        std::vector<std::pair<QString, std::u16string>> runs;
        for (const dui::HtmlRun& run : dui::ParseHtmlText(row.html))
            runs.push_back({run.text, run.link});
        EXPECT_EQ(runs, row.runs) << QString::fromStdU16String(row.html).toStdString();
    }
}

TEST_F(ControlsTest, RowsScrollWhenTheyOutgrowTheList) {
    SkinWindow wnd(kListSkin);
    wnd.Create(nullptr, u"list", WS_VISIBLE, 0);
    auto* list = static_cast<CListUI*>(wnd.GetPaintManager().FindControl(u"list_download"));
    for (int i = 0; i < 20; ++i) {
        auto* row = new CListTextElementUI;
        row->SetFixedHeight(50);
        list->Add(row);
    }
    wnd.GetPaintManager().UpdateLayout();
    // 20 rows of 50 pixels in a 300-pixel list give a scroll range of 1000 - 300 = 700.
    EXPECT_EQ(list->GetList()->GetScrollRange(), 20 * 50 - 300);
    CControlUI* first = list->GetItemAt(0);
    // One wheel notch down, -120 in the high word of wParam, at a point in screen coordinates from
    // mapToGlobal.
    wnd.SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16,
                    MAKELPARAM(wnd.GetWidget()->mapToGlobal(QPoint(100, 100)).x(),
                               wnd.GetWidget()->mapToGlobal(QPoint(100, 100)).y()));
    EXPECT_LT(first->GetPos().top, 0);
    // Removing the first row renumbers the rest, so the new first row reports index 0.
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCount(), 19);
    EXPECT_EQ(static_cast<CListElementUI*>(list->GetItemAt(0))->GetIndex(), 0);
}

// The Edit is backed by a QLineEdit: tipvalue becomes its placeholder, textpadding moves its left
// edge 20 pixels in, and text flows both ways.
TEST_F(ControlsTest, EditSendsReturnAndKeepsItsText) {
    SkinWindow wnd(
        u"<Window size='300,60'><HorizontalLayout><Edit name='addr' "
        u"tipvalue='输入网址访问' textpadding='20,0,0,0'/></HorizontalLayout></Window>");
    wnd.Open(u"edit");
    auto* edit = static_cast<CEditUI*>(wnd.GetPaintManager().FindControl(u"addr"));
    auto* line = static_cast<QLineEdit*>(edit->GetNativeWidget());
    EXPECT_EQ(line->placeholderText(), QStringLiteral("输入网址访问"));
    EXPECT_EQ(line->geometry().left(),
              wnd.GetPaintManager().NativeRect(edit->GetPos()).left() + 20);
    edit->SetText(u"example.com");
    EXPECT_EQ(line->text(), QStringLiteral("example.com"));
    line->setText(QStringLiteral("typed"));
    EXPECT_EQ(edit->GetText(), u"typed");
    // Emitting returnPressed gives a return notification whose sender is the control's name.
    emit line->returnPressed();
    ASSERT_FALSE(wnd.seen.empty());
    EXPECT_EQ(wnd.seen.back().type, u"return");
    EXPECT_EQ(wnd.seen.back().sender, u"addr");
}

TEST_F(ControlsTest, AWorkersResultsReachTheControlsThroughTheirWindow) {
    SkinWindow wnd(
        u"<Window size='300,200'><VerticalLayout><RichEdit name='log' height='60' "
        u"readonly='true' autovscroll='true'/><Progress name='p' height='5' value='1'/>"
        u"<Label name='tip'/></VerticalLayout></Window>");
    CPaintManagerUI& pm = wnd.Open(u"worker");
    auto* log = static_cast<CRichEditUI*>(pm.FindControl(u"log"));
    auto* progress = static_cast<CProgressUI*>(pm.FindControl(u"p"));
    auto* tip = static_cast<CLabelUI*>(pm.FindControl(u"tip"));
    std::u16string lines;
    for (int i = 0; i < 40; ++i) lines += u"line\r\n";
    // The worker never touches a control: each result finds its control when it is applied.
    HWND hWnd = wnd.GetHWND();
    CPaintManagerUI* manager = &pm;
    // lines is captured by value, so the posted tasks keep their own copy after the thread ends.
    std::thread worker([hWnd, manager, lines] {
        auto setProgress = [hWnd, manager](int value) {
            PostTask(hWnd, [manager, value] {
                static_cast<CProgressUI*>(manager->FindControl(u"p"))->SetValue(value);
            });
        };
        // Twenty values from 5 to 100, then 150, and the check below expects 100, so a value above
        // the range ends at the maximum.
        for (int value = 5; value <= 100; value += 5) setProgress(value);
        setProgress(150);
        PostTask(hWnd, [manager, lines] {
            auto* label = static_cast<CLabelUI*>(manager->FindControl(u"tip"));
            label->SetText(u"已经更新完成！");
            label->SetTextColor(0x0037BA0C);
            manager->FindControl(u"log")->SetText(lines);
        });
    });
    // After the join every task has been posted; WaitUntil then polls until the last one has set
    // the log's text.
    worker.join();
    EXPECT_TRUE(WaitUntil([&] { return log->GetText() == lines; }));
    EXPECT_EQ(progress->GetValue(), 100);
    EXPECT_EQ(tip->GetText(), u"已经更新完成！");
    EXPECT_EQ(tip->GetTextColor(), 0x0037BA0Cu);
    auto* view = static_cast<QPlainTextEdit*>(log->GetNativeWidget());
    EXPECT_TRUE(view->isReadOnly());
    // 40 lines that each end in CRLF make 41 blocks, the last one empty, and autovscroll leaves
    // the view at its maximum.
    EXPECT_EQ(view->blockCount(), 41);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

TEST_F(ControlsTest, RingSpinsOnlyWhileAskedTo) {
    SkinWindow wnd(
        u"<Window size='100,40'><HorizontalLayout><Ring name='icon' width='17' "
        u"height='17'/></HorizontalLayout></Window>");
    wnd.Create(nullptr, u"ring", WS_VISIBLE, 0);
    auto* ring = static_cast<CRingUI*>(wnd.GetPaintManager().FindControl(u"icon"));
    // The second argument switches rotation; switching it off resets the angle to 0 and keeps the
    // new image.
    ring->SetBkImage(u"tab/loading.png", true);
    EXPECT_TRUE(WaitUntil([&] { return ring->GetAngle() > 0; }));
    ring->SetBkImage(u"tab/unknow.png", false);
    EXPECT_FALSE(ring->IsRotating());
    EXPECT_EQ(ring->GetAngle(), 0);
    EXPECT_EQ(ring->GetBkImage(), u"tab/unknow.png");
}

}  // namespace
