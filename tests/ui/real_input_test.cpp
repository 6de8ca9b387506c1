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
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), arguments);
        const bool ended = WaitUntil([&xdotool] {
            return xdotool.state() == QProcess::NotRunning;
        }, 10000);
        return ended && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }
    static bool ClickAt(QPoint global) {
        return Xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    static bool Type(const QString& text) {
        return Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                        text});
    }
    static bool Key(const QString& keys) { return Xdotool({QStringLiteral("key"), keys}); }

    // The middle of the page element, on the screen.
    QPoint OnScreen(TabInfo& tab, const QString& selector) {
        const QVariantList box =
            RunScript(*tab.webkit->GetBrowser(),
                      QStringLiteral("(function () { var r = document.querySelector('%1')"
                                     ".getBoundingClientRect(); return [r.left + r.width / 2,"
                                     " r.top + r.height / 2]; })()")
                          .arg(selector))
                .toList();
        QWidget* host = tab.webkit->GetNativeWidget();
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
    CControlUI* skinFocus = Frame().GetPaintManager().GetFocus();

    ASSERT_TRUE(Type(QStringLiteral("shop")));
    ASSERT_TRUE(Key(QStringLiteral("Tab")));
    ASSERT_TRUE(WaitUntil([&] { return FocusedId(tab) == QStringLiteral("password"); }, 5000));
    EXPECT_EQ(Frame().GetPaintManager().GetFocus(), skinFocus) << "the skin's focus stays";
    ASSERT_TRUE(Type(QStringLiteral("secret")));
    ASSERT_TRUE(Key(QStringLiteral("shift+Tab")));
    ASSERT_TRUE(WaitUntil([&] { return FocusedId(tab) == QStringLiteral("user"); }, 5000));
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
    const RECT r = box->GetPos();
    const QPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(ClickAt(Frame().GetWidget()->mapToGlobal(middle)));
    ASSERT_TRUE(Key(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(Type(QString::fromStdString(ServerUrl("/page?title=typed"))));
    ASSERT_TRUE(Key(QStringLiteral("Return")));
    EXPECT_TRUE(WaitShown(key, u"typed"));
    EXPECT_EQ(Client().TabCount(), 1);
}

}  // namespace
