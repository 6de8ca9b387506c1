/*
 * Tests the frame behaviour of skinned windows. It covers which points count as caption, how the
 * maximise and restore buttons follow the zoomed state, removing a control during its own click,
 * and a hosted native widget following its control's position and visibility. Windows come from
 * SkinWindow, so clicks go through ClickOn and notifications are read from seen.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "dui/controls/container_ui.h"
#include "dui/controls/native_host_ui.h"
#include "dui/core/window_api.h"
#include "tests/dui/skin_window.h"
#include "tests/dui/test_app.h"

namespace {

// The title row is 30 pixels high, matching the caption's 30, and mininfo's 300 is the minimum
// width checked below.
constexpr char16_t kFrameSkin[] =
    u"<Window size='400,200' caption='0,0,0,30' sizebox='4,4,4,4' mininfo='300,150'>"
    u"<VerticalLayout name='root'><HorizontalLayout name='title' height='30'>"
    u"<Label name='caption_text'/><Button name='maxbtn' width='20'/>"
    u"<Button name='restorebtn' width='20' visible='false'/><Button name='closebtn' width='20'/>"
    u"</HorizontalLayout><VerticalLayout name='body'><Control name='slot'/></VerticalLayout>"
    u"</VerticalLayout></Window>";

// A window that takes a control out of its tree in that control's own click, as closing a tab
// does with the tab's close button.
class SelfRemovingWindow : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    // The base records the click first, so seen holds it even though the sender leaves the tree
    // right after.
    void Notify(TNotifyUI& msg) override {
        SkinWindow::Notify(msg);
        if (msg.sType != DUI_MSGTYPE_CLICK || msg.pSender->GetName() != u"doomed") return;
        auto* parent = static_cast<CContainerUI*>(msg.pSender->GetParent());
        // The sender is taken out of its own parent while its click notification is still being
        // handled.
        removed = parent->Remove(msg.pSender);
    }
    bool removed = false;
};

class WindowFrameTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_F(WindowFrameTest, CaptionIsWhereNoClickableControlIs) {
    SkinWindow wnd(kFrameSkin);
    CPaintManagerUI& pm = wnd.Open(u"frame");
    // The point (10,10) lies over the caption label, which is not clickable, so it counts as
    // caption.
    EXPECT_TRUE(pm.IsCaptionAt({10, 10}));
    const RECT& close = pm.FindControl(u"closebtn")->GetPos();
    // Over the close button the point is on a clickable control, so it is not caption.
    EXPECT_FALSE(pm.IsCaptionAt({close.left + 2, close.top + 2}));
    // A y of 40 lies below the 30-pixel caption band.
    EXPECT_FALSE(pm.IsCaptionAt({10, 40}));
    EXPECT_EQ(wnd.GetWidget()->minimumWidth(), 300);
}

TEST_F(WindowFrameTest, MaximiseShowsRestoreAndDoubleClickOnCaptionToggles) {
    SkinWindow wnd(kFrameSkin);
    HWND hWnd = wnd.Create(nullptr, u"frame", WS_VISIBLE, 0);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    wnd.ClickOn(u"maxbtn");
    // Zooming and the button swap may complete after the click returns, hence the waits.
    EXPECT_TRUE(WaitUntil([&] { return wnd.IsZoomed(); }));
    EXPECT_TRUE(WaitUntil([&] { return pm.FindControl(u"restorebtn")->IsVisible(); }));
    EXPECT_FALSE(pm.FindControl(u"maxbtn")->IsVisible());
    // A double click on the caption toggles the window back to normal size.
    SendMessage(hWnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_TRUE(WaitUntil([&] { return !wnd.IsZoomed(); }));
    EXPECT_TRUE(WaitUntil([&] { return pm.FindControl(u"maxbtn")->IsVisible(); }));
    EXPECT_FALSE(pm.FindControl(u"restorebtn")->IsVisible());
}

TEST_F(WindowFrameTest, AControlRemovedInItsOwnClickGoesAfterTheMessage) {
    SelfRemovingWindow wnd(
        u"<Window size='200,100'><HorizontalLayout name='row'>"
        u"<Button name='doomed' width='50'/><Button name='other' width='50'/>"
        u"</HorizontalLayout></Window>");
    CPaintManagerUI& pm = wnd.Open(u"remove");
    wnd.ClickOn(u"doomed");
    EXPECT_TRUE(wnd.removed);
    EXPECT_EQ(pm.FindControl(u"doomed"), nullptr);
    // Lets any queued work from the removal run before more input arrives.
    QCoreApplication::processEvents();
    // Hover, focus and capture forgot it: more input is harmless.
    wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    wnd.SendMessage(WM_KEYDOWN, VK_TAB, 0);
    wnd.ClickOn(u"other");
    // The last notification comes from other, so input after the removal still reaches live
    // controls.
    EXPECT_EQ(wnd.seen.back().sender, u"other");
}

TEST_F(WindowFrameTest, NativeWidgetFollowsItsControl) {
    SkinWindow wnd(kFrameSkin);
    wnd.Create(nullptr, u"frame", WS_VISIBLE, 0);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    auto* body = static_cast<CContainerUI*>(pm.FindControl(u"body"));
    auto* host = new CNativeHostUI;
    auto* page = new QLabel(QStringLiteral("page"));
    host->SetNativeWidget(page);
    // Before its host joins a window, the widget is not shown.
    EXPECT_FALSE(page->isVisible());
    body->Add(host);
    pm.UpdateLayout();
    EXPECT_EQ(page->parentWidget(), wnd.GetWidget());
    // The widget's geometry is the control's position converted by NativeRect.
    EXPECT_EQ(page->geometry(), pm.NativeRect(host->GetPos()));
    EXPECT_TRUE(page->isVisible());
    // Hidden with its container, shown again with it.
    body->SetVisible(false);
    EXPECT_FALSE(page->isVisible());
    body->SetVisible(true);
    pm.UpdateLayout();
    EXPECT_TRUE(page->isVisible());
    wnd.ResizeClient(500, 260);
    pm.UpdateLayout();
    EXPECT_EQ(page->geometry(), pm.NativeRect(host->GetPos()));
    // The body fills the new 500-pixel client width, so the host's right edge follows it to 500.
    EXPECT_EQ(host->GetPos().right, 500);
    // Removing the control destroys its widget.
    QPointer<QLabel> watch(page);
    body->Remove(host);
    // Destruction may happen later; the QPointer turns null once the widget is gone.
    EXPECT_TRUE(WaitUntil([&] { return watch.isNull(); }));
}

}  // namespace
