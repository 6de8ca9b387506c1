// Keys and clicks as a person gives them: xdotool on a virtual X server, through the window
// system to the frame and its page (these tests have CTest entries of their own under
// xvfb-run and skip on the offscreen platform).
#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include "dui/controls/edit_ui.h"
#include "tests/engine/engine_page_helpers.h"
#include "tests/ui/browser_window_fixture.h"

namespace {

class RealInput : public BrowserWindowTest {
protected:
    // The skip comes before the fixture's own SetUp, so no window is built under offscreen. The
    // window must actually be visible, since xdotool input lands on whatever is on screen.
    void SetUp() override {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            GTEST_SKIP() << "real input needs a real display";
        BrowserWindowTest::SetUp();
        Frame().ShowWindow(true);
        QWidget* window = Frame().GetWidget();
        ASSERT_TRUE(WaitUntil([window] { return window->isVisible(); }));
    }

    // Runs xdotool with the arguments while the window keeps handling its events.
    static bool Xdotool(const QStringList& arguments) {
        // WaitUntil polls while the event loop runs, so the window handles the synthetic input as
        // xdotool sends it. xdotool gets at most 10 seconds.
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), arguments);
        const bool ended =
            WaitUntil([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000);
        // Success requires all three: the process ended in time, exited normally, and returned
        // code 0.
        return ended && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }
    static bool ClickAt(QPoint global) {
        // Moves to absolute screen coordinates, then presses button 1.
        return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    static bool Type(const QString& text) {
        // Sends the text with 30 ms between keystrokes.
        return Xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }
    // Takes a key name or a chord such as ctrl+a.
    static bool Key(const QString& keys) { return Xdotool({QStringLiteral("key"), keys}); }

    // The middle of the page element, on the screen.
    QPoint OnScreen(TabInfo& tab, const QString& selector) {
        // getBoundingClientRect is relative to the page's viewport. The point is mapped to the
        // screen through the browser's native widget.
        const QVariantList box =
            RunScript(*tab.webkit->GetBrowser(),
                      QStringLiteral("(function () { var r = document.querySelector('%1')"
                                     ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                     " r.top + r.height / 2]; })()")
                          .arg(selector))
                .toList();
        QWidget* host = tab.webkit->GetNativeWidget();
        // A missing element or widget gives QPoint(0, 0), a screen corner, so the focus check that
        // follows the click fails.
        if (box.size() != 2 || !host) return {};
        return host->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt()));
    }
    QString FocusedId(TabInfo& tab) {
        return RunScript(*tab.webkit->GetBrowser(),
                         QStringLiteral("document.activeElement ? document.activeElement.id : ''"))
            .toString();
    }
};

TEST_F(RealInput, TabMovesBetweenTheFieldsOfAPageFormAndEnterSubmitsIt) {
    TabInfo& tab = *Client().CurrentTab();
    const std::u16string key = tab.key;
    tab.webkit->LoadURL(ServerUrl16("/form"));
    ASSERT_TRUE(WaitShown(key, u"form"));
    ASSERT_TRUE(ClickAt(OnScreen(tab, QStringLiteral("#user"))));
    ASSERT_TRUE(WaitUntil([&] { return FocusedId(tab) == QStringLiteral("user"); }, 5000));
    // The skin's focused control is noted after clicking into the page, so the test can check that
    // Tab moves focus only inside the page.
    CControlUI* skinFocus = Frame().GetPaintManager().GetFocus();

    ASSERT_TRUE(Type(QStringLiteral("shop")));
    ASSERT_TRUE(Key(QStringLiteral("Tab")));
    ASSERT_TRUE(WaitUntil([&] { return FocusedId(tab) == QStringLiteral("password"); }, 5000));
    EXPECT_EQ(Frame().GetPaintManager().GetFocus(), skinFocus) << "the skin's focus stays";
    ASSERT_TRUE(Type(QStringLiteral("secret")));
    ASSERT_TRUE(Key(QStringLiteral("shift+Tab")));
    ASSERT_TRUE(WaitUntil([&] { return FocusedId(tab) == QStringLiteral("user"); }, 5000));
    // Puts the caret after "shop", so the typed "1" makes "shop1", as the final check expects.
    ASSERT_TRUE(Key(QStringLiteral("End")));
    ASSERT_TRUE(Type(QStringLiteral("1")));
    ASSERT_TRUE(Key(QStringLiteral("Return")));
    EXPECT_TRUE(WaitShown(key, u"user=shop1 password=secret"));
}

TEST_F(RealInput, TheAddressBoxTakesSelectAllTypingAndEnter) {
    TabInfo& tab = *Client().CurrentTab();
    const std::u16string key = tab.key;
    CControlUI* box = Find(u"edit_navbar_url_addr");
    ASSERT_NE(box, nullptr);
    // Skin positions are in frame coordinates and are mapped to the screen through the frame's
    // widget.
    const RECT r = box->GetPos();
    const QPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(ClickAt(Frame().GetWidget()->mapToGlobal(middle)));
    // Selects the current address, so typing replaces it.
    ASSERT_TRUE(Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(Type(QString::fromStdString(ServerUrl("/page?title=typed"))));
    ASSERT_TRUE(Key(QStringLiteral("Return")));
    EXPECT_TRUE(WaitShown(key, u"typed"));
    // Enter navigates the current tab and opens no new one.
    EXPECT_EQ(Client().TabCount(), 1);
}

TEST_F(RealInput, CtrlFThenTypingFindsInThePageAsTyped) {
    TabInfo& tab = *Client().CurrentTab();
    // "abc" occurs twice in this text: once in abc and once in abcd.
    RunScript(*tab.webkit->GetBrowser(), "document.body.textContent = 'ab abc abcd'; true");
    QWidget* host = tab.webkit->GetNativeWidget();
    // The click gives the page focus, so Ctrl+F reaches this window.
    ASSERT_TRUE(ClickAt(host->mapToGlobal(QPoint(host->width() / 2, host->height() / 2))));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(Type(QStringLiteral("abc")));
    CControlUI* count = Find(u"label_find_count");
    EXPECT_TRUE(WaitUntil([count] { return count->GetText() == u"1/2"; }, 5000));
    ASSERT_TRUE(Key(QStringLiteral("Return")));
    // Return moves to the next match: from 1/2 to 2/2.
    EXPECT_TRUE(WaitUntil([count] { return count->GetText() == u"2/2"; }, 5000));
    ASSERT_TRUE(Key(QStringLiteral("Escape")));
    EXPECT_TRUE(WaitUntil([this] { return !Find(u"container_find")->IsVisible(); }, 5000));
}

TEST_F(RealInput, CtrlWheelOverThePageZoomsOneStepANotch) {
    TabInfo& tab = *Client().CurrentTab();
    QWidget* host = tab.webkit->GetNativeWidget();
    ASSERT_TRUE(ClickAt(host->mapToGlobal(QPoint(host->width() / 2, host->height() / 2))));
    // Button 4 is one notch up, 5 one down.
    ASSERT_TRUE(Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                         QStringLiteral("4"), QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    // From 110, two notches down reach 90, so each notch is a step of 10.
    EXPECT_TRUE(WaitUntil([this] { return Client().CurrentZoom() == 110; }, 5000));
    ASSERT_TRUE(Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                         QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5"),
                         QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    EXPECT_TRUE(WaitUntil([this] { return Client().CurrentZoom() == 90; }, 5000));
    // Without Ctrl the wheel scrolls and the zoom stays.
    ASSERT_TRUE(Xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    // No event signals "no change", so events run for 300 ms before the zoom is checked.
    RunEventsFor(300);
    EXPECT_EQ(Client().CurrentZoom(), 90);
}

}  // namespace
