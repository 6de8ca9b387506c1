// Find in page, zoom per site across a restart, tabs behind the current one, middle clicks on
// tabs, tooltips and the window title: real frames with real pages.
#include <QApplication>
#include <QMouseEvent>
#include <QWebEngineView>
#include <QWidget>

#include "dui/controls/edit_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "tests/engine/engine_page_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/browser_window_fixture.h"
#include "ui/browser_commands.h"
#include "ui/tab_ui.h"

namespace {

class EverydayBrowsing : public BrowserWindowTest {
protected:
    // The engine browser of the tab with that key.
    CefBrowser& Page(const std::u16string& key) { return *Tab(key)->webkit->GetBrowser(); }
    // The find bar's count text, in the form "current/total".
    std::u16string FindCount() { return Find(u"label_find_count")->GetText(); }
    // Sets the text and then sends the text-changed notification that the find bar reacts to.
    void TypeInFindBar(const std::u16string& text) {
        auto* edit = static_cast<CEditUI*>(Find(u"edit_find"));
        edit->SetText(text);
        Frame().GetPaintManager().SendNotify(edit, DUI_MSGTYPE_TEXTCHANGED);
    }
};

TEST_F(EverydayBrowsing, FindCountsChineseAndLatinMatchesAndEscGivesThePageItsFocusBack) {
    // The body contains the Chinese word three times and two Latin spellings differing only in
    // case.
    RunScript(Page(homeKey_),
              "document.body.textContent = '淘宝优惠 Taobao 淘宝 taobao 淘宝'; true");
    ASSERT_TRUE(Client().RunCommand({BrowserCommand::Find, 0}));
    EXPECT_TRUE(Find(u"container_find")->IsVisible());

    TypeInFindBar(u"淘宝");
    EXPECT_TRUE(WaitUntil([this] { return FindCount() == u"1/3"; })) << FindCount().size();
    // Enter in the bar: the next match; its button back: the previous one.
    Frame().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(WaitUntil([this] { return FindCount() == u"2/3"; }));
    Click(u"btn_find_prev");
    EXPECT_TRUE(WaitUntil([this] { return FindCount() == u"1/3"; }));
    // Typed quickly, one letter after the other: the last text counts.
    TypeInFindBar(u"T");
    // "TAOBAO" matches both spellings, so the search ignores case and the count follows the last
    // text typed.
    TypeInFindBar(u"TAOBAO");
    EXPECT_TRUE(WaitUntil([this] { return FindCount() == u"1/2"; }));
    TypeInFindBar(u"京东");
    EXPECT_TRUE(WaitUntil([this] { return FindCount() == u"0/0"; }));

    // StopLoading hides the find bar and gives focus back to the page's web control.
    ASSERT_TRUE(Client().RunCommand({BrowserCommand::StopLoading, 0}));
    EXPECT_FALSE(Find(u"container_find")->IsVisible());
    EXPECT_EQ(Frame().GetPaintManager().GetFocus(), Tab(homeKey_)->webkit);
}

TEST_F(EverydayBrowsing, ALinkOpenedBehindKeepsTheCurrentPageShownAndFocused) {
    Client().CurrentTab()->webkit->LoadURL(ServerUrl16("/popup"));
    ASSERT_TRUE(WaitShown(homeKey_, u"popup"));
    CControlUI* focus = Frame().GetPaintManager().GetFocus();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ClickElement(Page(homeKey_), QStringLiteral("#link"), Qt::ControlModifier));
        // i is captured by value, so the expected tab counts are 2, then 3.
        ASSERT_TRUE(WaitUntil([this, i] { return Client().TabCount() == 2 + i; }));
    }
    EXPECT_EQ(CurrentKey(), homeKey_);
    EXPECT_EQ(Frame().GetPaintManager().GetFocus(), focus);
    // Behind the current one, each after the one before, none of them shown.
    ASSERT_EQ(Client().Tabs()[1].url, ServerUrl16("/page?title=linked"));
    // The new tabs at index 1 and 2 stay hidden, while the current one stays visible.
    for (int i = 1; i <= 2; ++i) EXPECT_FALSE(Client().Tabs()[i].webkit->IsVisible());
    EXPECT_TRUE(Tab(homeKey_)->webkit->IsVisible());
    EXPECT_TRUE(WaitShown(Client().Tabs()[1].key, u"linked"));
}

TEST_F(EverydayBrowsing, AMiddleClickOnATabClosesItAndItsTooltipAndTheWindowTitleShowTheTitle) {
    // A title far longer than the tab can show: the tooltip holds all of it, and the window title
    // starts with it.
    const std::u16string key = OpenPage(
        "a-title-far-longer-than-the-tab-can-show-"
        "0123456789012345678901234567890123456789");
    CControlUI* option = Tab(key)->tab->GetOption();
    EXPECT_EQ(option->GetToolTip(),
              u"a-title-far-longer-than-the-tab-can-show-0123456789012345678901234567890123456789");
    EXPECT_TRUE(WaitUntil([this] {
        return Frame().GetWidget()->windowTitle().startsWith(
            QStringLiteral("a-title-far-longer-than-the-tab-can-show-"));
    }));

    const RECT r = option->GetPos();
    // Points at the middle of the tab's option; MAKELPARAM packs x in the low word and y in the
    // high word.
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Frame().SendMessage(WM_MBUTTONDOWN, 0, at);
    Frame().SendMessage(WM_MBUTTONUP, 0, at);
    // A middle click on the tab closes it, leaving only the home tab.
    EXPECT_EQ(Client().IndexOfKey(key), -1);
    EXPECT_EQ(Client().TabCount(), 1);
}

class ZoomAcrossRestarts : public BrowserWindowTest {
protected:
    // The empty SetUp opens no frame, so each test opens it through Open with a data folder in
    // dir_. dir_ outlives TearDown, so a second Open reads what the first one saved.
    void SetUp() override {}
    void Open() {
        BrowserSettings settings = Settings();
        settings.dataDir = dir_.wide();
        OpenFrame(settings);
        ASSERT_TRUE(WaitUntil([this] { return Client().TabCount() == 1; }));
        homeKey_ = Client().Tabs()[0].key;
        ASSERT_TRUE(WaitShown(homeKey_, u"home"));
    }
    TempDir dir_;
};

TEST_F(ZoomAcrossRestarts, ASitesZoomHoldsForItsPagesAndTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(Open());
    CControlUI* sign = Find(u"btn_navbar_zoom");
    EXPECT_FALSE(sign->IsVisible());
    Client().RunCommand({BrowserCommand::ZoomIn, 0});
    Client().RunCommand({BrowserCommand::ZoomIn, 0});
    // Two zoom-ins from 100 give 125. The zoom button appears only when the zoom differs from 100
    // and shows the value as its text.
    EXPECT_EQ(Client().CurrentZoom(), 125);
    EXPECT_TRUE(sign->IsVisible());
    EXPECT_EQ(sign->GetText(), u"125%");
    // Another page of the same site.
    OpenPage("same-site");
    EXPECT_TRUE(WaitUntil([this] { return Client().CurrentZoom() == 125; }));
    // A page of no site keeps 100 %.
    Client().NewTab(-1, true, u"about:blank");
    // Waits until the new tab has a browser before reading its zoom.
    ASSERT_TRUE(WaitUntil([this] { return Client().CurrentTab()->webkit->GetBrowserId() > 0; }));
    EXPECT_EQ(Client().CurrentZoom(), 100);
    EXPECT_FALSE(sign->IsVisible());

    // Closes the first frame by hand, so the next Open starts again from the saved data.
    TearDown();
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(WaitUntil([this] { return Client().CurrentZoom() == 125; }));
    // The button is looked up again because the earlier pointer belonged to the closed frame.
    // Clicking it resets the zoom to 100.
    EXPECT_TRUE(WaitUntil([sign = Find(u"btn_navbar_zoom")] { return sign->IsVisible(); }));
    Click(u"btn_navbar_zoom");
    EXPECT_EQ(Client().CurrentZoom(), 100);
}

}  // namespace
