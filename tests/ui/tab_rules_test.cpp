// The tab set as the engine and the user drive it: pop-ups, closing, titles, addresses,
// loading state and the tab widths.
#include "dui/controls/label_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/ring_ui.h"
#include "dui/core/window_api.h"
#include "service/text_utils.h"
#include "tests/ui/browser_window_fixture.h"
#include "ui/tab_ui.h"
#include "ui/tab_width.h"
#include "ui/ui_messages.h"

namespace {

// Always returns at least one part: empty text gives one empty string, and separators side by side
// give empty parts between them, so "a__b" splits into "a", "" and "b".
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
    std::vector<std::u16string> parts(1);
    for (char16_t c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// The home tab's key splits at underscores into four parts: the third is the length of the home
// address, the fourth is "0".
TEST_F(BrowserWindowTest, FirstTabShowsTheHomePageWithItsKey) {
    const TabInfo& home = Client().Tabs()[0];
    EXPECT_TRUE(home.selected);
    EXPECT_EQ(home.url, Settings().home);
    const std::vector<std::u16string> parts = Split(home.key, u'_');
    ASSERT_EQ(parts.size(), 4u) << WideToAnsi(home.key);
    EXPECT_EQ(parts[2], IntToText(static_cast<int>(Settings().home.size())));
    EXPECT_EQ(parts[3], u"0");
    EXPECT_EQ(AddressText(), Settings().home);
    // The window caption is checked only after Settle, because the title update is not in place
    // once the frame has opened.
    Settle();
    // The caption is the page title followed by a fixed suffix with the version.
    EXPECT_EQ(static_cast<CLabelUI*>(Find(u"label_title"))->GetText(),
              u"home Pellora浏览器 v1.00");
}

TEST_F(BrowserWindowTest, PopUpOpensRightAfterTheCurrentTab) {
    // Four more tabs make five; the second one is then made current so the pop-up's place can be
    // checked.
    for (const char* title : {"b", "c", "d", "e"}) OpenPage(title);
    const std::u16string second = Keys()[1];
    Client().SelectTab(second);
    // The pop-up goes in at index 2, right after the current tab, rather than at the end; the tab
    // that was second stays second.
    PostText(WM_BROWSER_OPEN_NEW_TAB, 0, ServerUrl16("/page?title=popup"));
    ASSERT_EQ(Client().TabCount(), 6);
    EXPECT_EQ(Keys()[1], second);
    EXPECT_EQ(Client().Tabs()[2].url, ServerUrl16("/page?title=popup"));
    EXPECT_EQ(CurrentKey(), Keys()[2]);
    // The tab strip shows the buttons in the same order.
    auto* strip = static_cast<CContainerUI*>(Find(u"container_tabs"));
    EXPECT_EQ(strip->GetItemAt(2), Client().Tabs()[2].tab);
    // Tabs take strip items 0 to 5, so the new-tab button is pushed to index 6 and stays after
    // every tab.
    EXPECT_EQ(strip->GetItemAt(6)->GetName(), u"btn_new_tab");

    // With the last tab current, "right after the current tab" is the end, so the next pop-up
    // lands at index 6.
    Client().SelectTab(Keys()[5]);
    PostText(WM_BROWSER_OPEN_NEW_TAB, 0, ServerUrl16("/page?title=last"));
    ASSERT_EQ(Client().TabCount(), 7);
    EXPECT_EQ(Client().Tabs()[6].url, ServerUrl16("/page?title=last"));
    EXPECT_EQ(CurrentKey(), Keys()[6]);
}

TEST_F(BrowserWindowTest, ClosingTabsChoosesTheNextCurrentTab) {
    const std::u16string b = OpenPage("b");
    const std::u16string c = OpenPage("c");
    // The current third tab: its left neighbour follows.
    EXPECT_TRUE(Client().CloseTab(c));
    EXPECT_EQ(CurrentKey(), b);
    EXPECT_EQ(AddressText(), ServerUrl16("/page?title=b"));
    // The current first tab: the new first tab follows.
    Client().SelectTab(homeKey_);
    EXPECT_TRUE(Client().CloseTab(homeKey_));
    EXPECT_EQ(CurrentKey(), b);
    // A key that is already closed is refused with false.
    EXPECT_FALSE(Client().CloseTab(homeKey_));
    // The only tab: a blank one takes its place.
    EXPECT_TRUE(Client().CloseTab(b));
    ASSERT_EQ(Client().TabCount(), 1);
    EXPECT_EQ(Client().Tabs()[0].url, u"about:blank");
    EXPECT_EQ(CurrentKey(), Keys()[0]);
}

TEST_F(BrowserWindowTest, ClosingABackgroundTabKeepsTheCurrentOne) {
    const std::u16string b = OpenPage("b");
    Client().SelectTab(homeKey_);
    EXPECT_TRUE(Client().CloseTab(b));
    EXPECT_EQ(CurrentKey(), homeKey_);
    EXPECT_EQ(AddressText(), Settings().home);
    EXPECT_EQ(Client().TabCount(), 1);
}

TEST_F(BrowserWindowTest, CloseButtonOfATabClosesItWithoutSelectingIt) {
    const std::u16string b = OpenPage("b");
    Client().SelectTab(homeKey_);
    // Clicking the caption's close button only removes that tab; IndexOfKey gives -1 for a key no
    // longer held.
    ClickControl(Tab(b)->tab->GetCloseButton());
    EXPECT_EQ(Client().IndexOfKey(b), -1);
    EXPECT_EQ(CurrentKey(), homeKey_);
}

TEST_F(BrowserWindowTest, SelectingATabShowsItsPageAddressAndButtons) {
    const std::u16string b = OpenPage("b");
    // The flags are loading, can go back and can go forward, so tab b can go back but not forward.
    PostLoadingState(Tab(b)->webkit->GetBrowserId(), false, true, false);
    Client().SelectTab(homeKey_);
    EXPECT_FALSE(Tab(b)->webkit->IsVisible());
    EXPECT_TRUE(Tab(homeKey_)->webkit->IsVisible());
    // The navigation buttons follow the current tab: the home tab has no history, so back is
    // disabled even though tab b could go back.
    EXPECT_FALSE(Find(u"btn_navbar_goback")->IsEnabled());
    EXPECT_TRUE(static_cast<COptionUI*>(Tab(homeKey_)->tab->GetOption())->IsSelected());
    EXPECT_FALSE(static_cast<COptionUI*>(Tab(b)->tab->GetOption())->IsSelected());

    // As a click on its caption does.
    frame_->GetPaintManager().SendNotify(Tab(b)->tab->GetOption(), DUI_MSGTYPE_SELECTCHANGED);
    EXPECT_EQ(CurrentKey(), b);
    EXPECT_TRUE(Tab(b)->selected);
    EXPECT_FALSE(Tab(homeKey_)->selected);
    EXPECT_EQ(AddressText(), ServerUrl16("/page?title=b"));
    // Back and forward now show the state stored for b earlier: back yes, forward no.
    EXPECT_TRUE(Find(u"btn_navbar_goback")->IsEnabled());
    EXPECT_FALSE(Find(u"btn_navbar_goforward")->IsEnabled());
}

TEST_F(BrowserWindowTest, SelectingTheCurrentOrAnUnknownTab) {
    // The current one again: nothing, not even a title update.
    auto* title = static_cast<CLabelUI*>(Find(u"label_title"));
    Settle();
    // The label is overwritten by hand so that any later title update would be visible as a
    // change.
    title->SetText(u"unchanged");
    Client().SelectTab(homeKey_);
    Settle();
    EXPECT_EQ(title->GetText(), u"unchanged");
    // An unknown key hides every page and leaves no tab selected.
    Client().SelectTab(u"1_2_3_4");
    EXPECT_EQ(Client().CurrentTab(), nullptr);
    EXPECT_FALSE(Tab(homeKey_)->webkit->IsVisible());
    EXPECT_FALSE(Tab(homeKey_)->selected);
    Client().SelectTab(homeKey_);
    EXPECT_TRUE(Tab(homeKey_)->webkit->IsVisible());
}

TEST_F(BrowserWindowTest, TitlesOfCurrentAndBackgroundTabs) {
    const std::u16string b = OpenPage("b");
    const int homeId = Tab(homeKey_)->webkit->GetBrowserId();
    const int bId = Tab(b)->webkit->GetBrowserId();
    auto* title = static_cast<CLabelUI*>(Find(u"label_title"));
    Settle();

    // A title for the background home tab changes its stored title and its caption, while the
    // window caption still shows the current tab b.
    PostText(WM_BROWSER_TITLE_CHANGE, homeId, u"后台标题");
    Settle();
    EXPECT_EQ(Tab(homeKey_)->pageTitle, u"后台标题");
    EXPECT_EQ(Tab(homeKey_)->tab->GetOption()->GetText(), u"后台标题");
    EXPECT_EQ(title->GetText(), u"b Pellora浏览器 v1.00");

    PostText(WM_BROWSER_TITLE_CHANGE, bId, u"当前标题");
    Settle();
    EXPECT_EQ(title->GetText(), u"当前标题 Pellora浏览器 v1.00");

    // An empty title is stored but the caption keeps the last one.
    PostText(WM_BROWSER_TITLE_CHANGE, bId, u"");
    EXPECT_EQ(Tab(b)->pageTitle, u"");
    EXPECT_EQ(Tab(b)->tab->GetOption()->GetText(), u"当前标题");

    // Long titles are cut to 64 units on the caption, never inside a surrogate pair.
    PostText(WM_BROWSER_TITLE_CHANGE, bId, std::u16string(65, u'x'));
    EXPECT_EQ(Tab(b)->tab->GetOption()->GetText(), std::u16string(64, u'x'));
    PostText(WM_BROWSER_TITLE_CHANGE, bId, std::u16string(64, u'y'));
    EXPECT_EQ(Tab(b)->tab->GetOption()->GetText(), std::u16string(64, u'y'));
    // 63 letters plus one emoji, which takes two UTF-16 units, make 65; a cut at 64 would split
    // the pair, so the caption keeps only the 63 letters.
    PostText(WM_BROWSER_TITLE_CHANGE, bId, std::u16string(63, u'z') + u"\U0001F600");
    EXPECT_EQ(Tab(b)->tab->GetOption()->GetText(), std::u16string(63, u'z'));
}

TEST_F(BrowserWindowTest, AddressChangesReachTheAddressBoxOnlyForTheCurrentTab) {
    const std::u16string b = OpenPage("b");
    // The background tab's own url changes, but the address box keeps showing tab b.
    PostText(WM_BROWSER_ADDRESS_CHANGE, Tab(homeKey_)->webkit->GetBrowserId(), u"http://x.test/1");
    EXPECT_EQ(Tab(homeKey_)->url, u"http://x.test/1");
    EXPECT_EQ(AddressText(), ServerUrl16("/page?title=b"));
    PostText(WM_BROWSER_ADDRESS_CHANGE, Tab(b)->webkit->GetBrowserId(), u"http://x.test/2");
    EXPECT_EQ(Tab(b)->url, u"http://x.test/2");
    EXPECT_EQ(AddressText(), u"http://x.test/2");
}

TEST_F(BrowserWindowTest, LoadingStateDrivesTheIconAndTheNavigationButtons) {
    const std::u16string b = OpenPage("b");
    const int homeId = Tab(homeKey_)->webkit->GetBrowserId();
    const int bId = Tab(b)->webkit->GetBrowserId();

    // Loading makes the tab's icon rotate, and both navigation buttons follow the flags because b
    // is current.
    PostLoadingState(bId, true, true, true);
    EXPECT_TRUE(Tab(b)->loading);
    EXPECT_TRUE(Tab(b)->tab->GetIcon()->IsRotating());
    EXPECT_TRUE(Find(u"btn_navbar_goback")->IsEnabled());
    EXPECT_TRUE(Find(u"btn_navbar_goforward")->IsEnabled());

    PostLoadingState(bId, false, false, true);
    EXPECT_FALSE(Tab(b)->tab->GetIcon()->IsRotating());
    // Once loading ends the icon stops rotating and falls back to the default image.
    EXPECT_EQ(Tab(b)->tab->GetIcon()->GetBkImage(), u"tab/unknow.png");
    EXPECT_FALSE(Find(u"btn_navbar_goback")->IsEnabled());
    EXPECT_TRUE(Find(u"btn_navbar_goforward")->IsEnabled());

    // A background tab's state is kept, the buttons stay those of the current tab.
    PostLoadingState(homeId, false, true, true);
    EXPECT_TRUE(Tab(homeKey_)->canGoBack);
    EXPECT_FALSE(Find(u"btn_navbar_goback")->IsEnabled());
}

TEST_F(BrowserWindowTest, MessagesForUnknownBrowsersChangeNothing) {
    const int unknown = 987654;
    // A copy of the home tab is taken so that each field can be compared once all the messages
    // have been handled.
    const TabInfo before = *Tab(homeKey_);
    PostText(WM_BROWSER_TITLE_CHANGE, unknown, u"t");
    PostText(WM_BROWSER_ADDRESS_CHANGE, unknown, u"http://x.test/");
    // Load messages for an unknown id, an item address among them, must neither open nor change a
    // tab.
    PostText(WM_BROWSER_LOAD_START, unknown, u"http://x.test/");
    PostText(WM_BROWSER_LOAD_END, unknown, u"http://item.taobao.com/item.htm?id=1");
    PostLoadingState(unknown, true, true, true);
    // Messages without their payload are survived as well.
    PostMessage(Frame().GetHWND(), WM_BROWSER_TITLE_CHANGE, Tab(homeKey_)->webkit->GetBrowserId(), 0);
    PostMessage(Frame().GetHWND(), WM_BROWSER_OPEN_NEW_TAB, 0, 0);
    PostMessage(Frame().GetHWND(), WM_BROWSER_DOWNLOAD, 0, 0);
    // PostMessage only queues, so Settle runs the queue before anything is checked.
    Settle();
    const TabInfo& after = *Tab(homeKey_);
    EXPECT_EQ(after.pageTitle, before.pageTitle);
    EXPECT_EQ(after.url, before.url);
    EXPECT_EQ(after.loading, before.loading);
    EXPECT_EQ(Client().TabCount(), 1);
}

TEST_F(BrowserWindowTest, TabWidthsFollowTheStripAndTheWindowSize) {
    auto* strip = static_cast<CContainerUI*>(Find(u"container_tabs"));
    // A strip 1000 pixels wide: the client area is 1090 (frame 1, strip padding 7, system
    // buttons 81, frame 1).
    Frame().ResizeClient(1090, 700);
    ASSERT_TRUE(WaitUntil([strip] { return strip->GetWidth() == 1000; }));
    for (const char* title : {"b", "c", "d"}) OpenPage(title, -1, false);
    // Four tabs would share (1000 − 50 + 4) / 4 = 238 pixels each, which is above the widest
    // allowed, so the width is capped at 180.
    EXPECT_EQ(Client().TabWidth(), 180);  // (1000 - 50 + 4) / 4 = 238
    for (const char* title : {"e", "f", "g", "h"}) OpenPage(title, -1, false);
    // Eight tabs: 958 / 8 = 119.75, rounded down to 119.
    EXPECT_EQ(Client().TabWidth(), 119);  // (1000 - 50 + 8) / 8
    Settle();
    // Settle lets the new width reach every tab control's fixed width.
    for (const TabInfo& tab : Client().Tabs()) EXPECT_EQ(tab.tab->GetFixedWidth(), 119);

    // 850 − 90 gives a strip of 760, and eight tabs get (760 − 50 + 8) / 8 = 89.
    Frame().ResizeClient(850, 700);
    ASSERT_TRUE(WaitUntil([strip] { return strip->GetWidth() == 760; }));
    Settle();
    for (const TabInfo& tab : Client().Tabs()) EXPECT_EQ(tab.tab->GetFixedWidth(), 89);

    // Closing the two last tabs leaves six: (760 − 50 + 6) / 6 = 119, and the tabs take that width
    // at once, without Settle.
    Client().CloseTab(Keys()[7]);
    Client().CloseTab(Keys()[6]);
    EXPECT_EQ(Client().TabWidth(), TabWidth(760, 0, -1, 6));
    for (const TabInfo& tab : Client().Tabs()) EXPECT_EQ(tab.tab->GetFixedWidth(), 119);
}

TEST_F(BrowserWindowTest, MaximiseAndRestoreReshapeTheFrameAndTheTabStrip) {
    auto* top = Find(u"container_top");
    auto* strip = Find(u"container_tabs");
    auto* bg = static_cast<CContainerUI*>(Find(u"bg"));
    // Maximising removes the frame's border: a lower top bar, no strip padding and no background
    // inset.
    Frame().SendMessage(WM_SIZE, SIZE_MAXIMIZED, 0);
    EXPECT_EQ(top->GetFixedHeight(), 30);
    EXPECT_EQ(strip->GetPadding().left, 0);
    EXPECT_EQ(strip->GetPadding().top, 0);
    EXPECT_EQ(bg->GetInset().left, 0);
    // Minimising from the maximised state leaves the maximised layout in place.
    Frame().SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(top->GetFixedHeight(), 30);
    // Restoring brings back the 40-pixel top bar, the 7-pixel strip padding and the 1-pixel frame
    // inset.
    Frame().SendMessage(WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(top->GetFixedHeight(), 40);
    EXPECT_EQ(strip->GetPadding().left, 7);
    EXPECT_EQ(strip->GetPadding().top, 7);
    EXPECT_EQ(bg->GetInset().left, 1);
    EXPECT_EQ(bg->GetInset().bottom, 1);
}

}  // namespace
