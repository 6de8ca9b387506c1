// The tab button: its three children, where they sit, its caption and what a click on each
// part does.
#include "dui/controls/button_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/ring_ui.h"
#include "tests/ui/browser_window_fixture.h"
#include "ui/tab_ui.h"

namespace {

// The down message carries 1 in wParam (left button held). Both messages go to the same client
// point.
void ClickAt(CFrameWnd& frame, POINT pt) {
    frame.SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(pt.x, pt.y));
    frame.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// Integer midpoint of the rectangle.
POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

TEST_F(BrowserWindowTest, TabButtonHoldsCaptionIconAndCloseButtonInThatOrder) {
    CTabUI* tab = Tab(homeKey_)->tab;
    ASSERT_EQ(tab->GetCount(), 3);
    EXPECT_EQ(tab->GetItemAt(0), tab->GetOption());
    EXPECT_EQ(tab->GetItemAt(1), tab->GetIcon());
    EXPECT_EQ(tab->GetItemAt(2), tab->GetCloseButton());
    EXPECT_EQ(tab->GetClass(), u"TabUI");
    EXPECT_EQ(tab->GetInterface(u"TabUI"), tab);
    EXPECT_EQ(tab->GetOption()->GetName(), u"tab_sub_option");
    EXPECT_EQ(tab->GetOption()->GetGroup(), u"web_tabs");
    EXPECT_EQ(tab->GetCloseButton()->GetName(), u"tab_sub_btn_close");
    // The tab, its caption option and its close button all carry the tab's key. The icon is not
    // among them.
    for (CControlUI* part : {static_cast<CControlUI*>(tab), tab->GetItemAt(0), tab->GetItemAt(2)})
        EXPECT_EQ(part->GetUserData(), homeKey_);
    // The icon takes no mouse input, which is why a click on it still selects the tab below.
    EXPECT_FALSE(tab->GetIcon()->IsMouseEnabled());
}

TEST_F(BrowserWindowTest, TabButtonPlacesIconAndCloseButton) {
    CTabUI* tab = Tab(homeKey_)->tab;
    const struct {
        RECT rc;
        RECT icon;
        RECT close;
    } cases[] = {
        {{100, 10, 280, 43}, {106, 18, 123, 35}, {259, 17, 279, 34}},  // height 33: icon 8 down
        {{100, 10, 280, 40}, {106, 16, 123, 33}, {259, 17, 279, 34}},  // height 30: 13 / 2 = 6
    };
    for (const auto& c : cases) {
        tab->SetPos(c.rc, false);
        const RECT& icon = tab->GetIcon()->GetPos();
        const RECT& close = tab->GetCloseButton()->GetPos();
        EXPECT_EQ((std::vector<long>{icon.left, icon.top, icon.right, icon.bottom}),
                  (std::vector<long>{c.icon.left, c.icon.top, c.icon.right, c.icon.bottom}));
        EXPECT_EQ((std::vector<long>{close.left, close.top, close.right, close.bottom}),
                  (std::vector<long>{c.close.left, c.close.top, c.close.right, c.close.bottom}));
        // The caption option spans the whole width of the tab.
        EXPECT_EQ(tab->GetOption()->GetPos().left, c.rc.left);
        EXPECT_EQ(tab->GetOption()->GetPos().right, c.rc.right);
    }
}

TEST_F(BrowserWindowTest, ClickingTheIconSelectsTheTabAndTheCloseButtonClosesIt) {
    const std::u16string b = OpenPage("b");
    // Lays out first, so the positions read below are current.
    Frame().GetPaintManager().UpdateLayout();
    ClickAt(Frame(), Centre(Tab(homeKey_)->tab->GetIcon()->GetPos()));
    EXPECT_EQ(CurrentKey(), homeKey_);

    Frame().GetPaintManager().UpdateLayout();
    ClickAt(Frame(), Centre(Tab(b)->tab->GetCloseButton()->GetPos()));
    // Lets the close finish before the tab list is checked.
    Settle();
    EXPECT_EQ(Client().IndexOfKey(b), -1);
    EXPECT_EQ(CurrentKey(), homeKey_);
}

TEST_F(BrowserWindowTest, IconStates) {
    CTabUI* tab = Tab(homeKey_)->tab;
    const struct {
        std::u16string state;
        std::u16string image;
        bool rotating;
    } cases[] = {
        {u"loading", u"tab/loading.png", true},
        {u"", u"tab/unknow.png", false},
        {u"Tab/tab_1.png", u"Tab/tab_1.png", false},
    };
    for (const auto& c : cases) {
        // "loading" shows a rotating loading image, an empty state shows the unknown image, and
        // any other state is used as the image path itself.
        tab->SetIconState(c.state);
        EXPECT_EQ(tab->GetIcon()->GetBkImage(), c.image);
        EXPECT_EQ(tab->GetIcon()->IsRotating(), c.rotating);
    }
}

}  // namespace
