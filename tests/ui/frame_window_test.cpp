// The frame: what closes it and what never does, the keys it routes, the wheel over a page,
// the address and search boxes, and the updater it starts.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dui/controls/edit_ui.h"
#include "dui/core/window_api.h"
#include "service/logger.h"
#include "tests/engine/engine_page_helpers.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/browser_window_fixture.h"
#include "ui/ui_messages.h"

namespace {

TEST_F(BrowserWindowTest, CloseRequestsLeaveTheWindowOpenWhileATabExists) {
    Frame().SendMessage(WM_CLOSE);
    Frame().PostMessage(WM_CLOSE);
    Settle();
    EXPECT_TRUE(IsWindow(Frame().GetHWND()));
    EXPECT_EQ(Client().TabCount(), 1);
}

TEST_F(BrowserWindowTest, EscapeNeverClosesTheWindow) {
    // As the toolkit delivers it for skin controls, and as a key press in the page.
    Frame().SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Client().CloseAll();
    Frame().SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Settle();
    EXPECT_TRUE(IsWindow(Frame().GetHWND()));
}

TEST_F(BrowserWindowTest, EscapeInThePageNeverClosesTheWindow) {
    QWidget* page = QApplication::focusWidget();
    ASSERT_NE(page, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page, &press);
    Settle();
    EXPECT_TRUE(IsWindow(Frame().GetHWND()));
}

TEST_F(BrowserWindowTest, CloseButtonClosesEveryTabAndEndsTheProgramLoop) {
    OpenPage("b");
    Click(u"closebtn");
    EXPECT_EQ(Client().TabCount(), 0);
    // The loop the program runs the frame in ends at once.
    Frame().ShowModal();
}

TEST_F(BrowserWindowTest, EndProgramMessageActsAsTheCloseButton) {
    Frame().PostMessage(WM_END_PROGRAM);
    Settle();
    EXPECT_EQ(Client().TabCount(), 0);
    EXPECT_EQ(Frame().ShowModal(), 0u);
}

// The address box and the search box, as Enter in them and the search button drive them.
TEST_F(BrowserWindowTest, AddressBoxLoadsInTheCurrentTabAndSearchOpensANewOne) {
    auto* address = static_cast<CEditUI*>(Find(u"edit_navbar_url_addr"));
    auto* search = static_cast<CEditUI*>(Find(u"edit_navbar_search"));
    address->SetText(ServerUrl16("/page?title=typed"));
    address->SetFocus();
    Frame().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(WaitShown(homeKey_, u"typed"));
    EXPECT_EQ(Client().TabCount(), 1);

    search->SetText(u"");
    Click(u"btn_navbar_search");
    ASSERT_EQ(Client().TabCount(), 2);
    EXPECT_EQ(Client().Tabs()[1].url, u"https://s.taobao.com/search?q=");
    EXPECT_EQ(CurrentKey(), Client().Tabs()[1].key);

    search->SetText(u"连衣裙");
    search->SetFocus();
    Frame().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(Client().TabCount(), 3);
    EXPECT_EQ(Client().Tabs()[2].url, u"https://s.taobao.com/search?q=%e8%bf%9e%e8%a1%a3%e8%a3%99");

    // Enter with neither box focused does nothing here.
    Client().CurrentTab()->webkit->SetFocus();
    Frame().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Client().TabCount(), 3);
}

TEST_F(BrowserWindowTest, NavigationBarButtons) {
    Click(u"btn_navbar_gohome");
    ASSERT_EQ(Client().TabCount(), 2);
    EXPECT_EQ(Client().Tabs()[1].url, Settings().home);
    Click(u"btn_new_tab");
    ASSERT_EQ(Client().TabCount(), 3);
    EXPECT_EQ(Client().Tabs()[2].url, u"about:blank");
    EXPECT_EQ(Client().Tabs()[2].key.substr(Client().Tabs()[2].key.size() - 5), u"_11_2");
    EXPECT_EQ(CurrentKey(), Client().Tabs()[2].key);

    // Back, forward and reload on a real history.
    const std::u16string key = OpenPage("one");
    Client().CurrentTab()->webkit->LoadURL(ServerUrl16("/page?title=two"));
    ASSERT_TRUE(WaitShown(key, u"two"));
    ASSERT_TRUE(WaitUntil([this, &key] { return Tab(key)->canGoBack; }));
    Click(u"btn_navbar_goback");
    EXPECT_TRUE(WaitShown(key, u"one"));
    ASSERT_TRUE(WaitUntil([this, &key] { return Tab(key)->canGoForward; }));
    Click(u"btn_navbar_goforward");
    EXPECT_TRUE(WaitShown(key, u"two"));
    Click(u"btn_navbar_referer");
    EXPECT_TRUE(WaitUntil([this, &key] { return Tab(key)->loading; }));
    EXPECT_TRUE(WaitShown(key, u"two"));
}

TEST_F(BrowserWindowTest, PagesTheUserOpensFromThePageBecomeTabs) {
    const std::u16string key = OpenPage("x");
    Client().CurrentTab()->webkit->LoadURL(ServerUrl16("/popup"));
    ASSERT_TRUE(WaitShown(key, u"popup"));
    ASSERT_TRUE(ClickElement(*Tab(key)->webkit->GetBrowser(), QStringLiteral("#blank")));
    ASSERT_TRUE(WaitUntil([this] { return Client().TabCount() == 3; }));
    EXPECT_EQ(Client().Tabs()[2].url, ServerUrl16("/page?title=blank"));
    EXPECT_TRUE(WaitShown(Client().Tabs()[2].key, u"blank"));
    EXPECT_EQ(CurrentKey(), Client().Tabs()[2].key);
    EXPECT_FALSE(Find(u"btn_navbar_popups")->IsVisible());
}

TEST_F(BrowserWindowTest, PopupsAPageOpensOnItsOwnWaitBehindASignUntilTheUserOpensThem) {
    const std::u16string key = OpenPage("x");
    Client().CurrentTab()->webkit->LoadURL(ServerUrl16("/popup"));
    ASSERT_TRUE(WaitShown(key, u"popup"));
    CControlUI* sign = Find(u"btn_navbar_popups");
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->IsVisible());
    RunScript(*Tab(key)->webkit->GetBrowser(),
              "window.open('/page?title=first'); window.open('/page?title=second'); true");
    ASSERT_TRUE(WaitUntil([sign] { return sign->GetText() == u"已拦截2个弹窗"; }));
    EXPECT_TRUE(sign->IsVisible());
    EXPECT_EQ(Client().TabCount(), 2);

    // Another tab has none to show; back on the page, its sign is back.
    Client().SelectTab(homeKey_);
    EXPECT_FALSE(sign->IsVisible());
    Client().SelectTab(key);
    EXPECT_TRUE(sign->IsVisible());

    Click(u"btn_navbar_popups");
    ASSERT_EQ(Client().TabCount(), 4);
    EXPECT_EQ(Client().Tabs()[2].url, ServerUrl16("/page?title=first"));
    EXPECT_EQ(Client().Tabs()[3].url, ServerUrl16("/page?title=second"));
    EXPECT_EQ(CurrentKey(), Client().Tabs()[3].key);
    EXPECT_FALSE(sign->IsVisible());
    EXPECT_TRUE(WaitShown(Client().Tabs()[3].key, u"second"));
}

// On Linux the page under the cursor takes the wheel itself; the window must not send it a
// second one. Pages on the offscreen platform do not scroll at all: this one runs on a virtual
// X server (its own CTest entry).
TEST_F(BrowserWindowTest, OneWheelTurnScrollsThePageOnce) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "pages scroll only on a real display";
    const std::u16string key = OpenPage("x");
    Client().CurrentTab()->webkit->LoadURL(ServerUrl16("/tall"));
    ASSERT_TRUE(WaitShown(key, u"tall"));
    CefBrowser& browser = *Tab(key)->webkit->GetBrowser();
    auto scrollY = [&browser] { return RunScript(browser, "window.scrollY").toInt(); };
    auto settledScroll = [&] {
        // Scrolling may be animated: the position counts once two reads agree.
        int last = -1;
        int now = scrollY();
        for (int i = 0; i < 50 && now != last; ++i) {
            last = now;
            RunEventsFor(100);
            now = scrollY();
        }
        return now;
    };
    ASSERT_EQ(scrollY(), 0);

    QWidget* host = Tab(key)->webkit->GetNativeWidget();
    auto* view = host->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPointF inside(host->width() / 2.0, host->height() / 2.0);
    const QPointF global = host->mapToGlobal(inside);
    QWheelEvent wheel(target->mapFromGlobal(global), global, QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    ASSERT_TRUE(WaitUntil([&scrollY] { return scrollY() > 0; }, 5000));
    const int once = settledScroll();

    // The same turn reaching the window over the web area (a page at its end hands it on).
    Frame().SendMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16,
                        MAKELPARAM(static_cast<int>(global.x()), static_cast<int>(global.y())));
    EXPECT_EQ(settledScroll(), once);
}

TEST_F(BrowserWindowTest, TabKeyStaysWithAFocusedPage) {
    Client().CurrentTab()->webkit->SetFocus();
    CControlUI* focus = Frame().GetPaintManager().GetFocus();
    ASSERT_EQ(focus, Client().CurrentTab()->webkit);
    // As the window system delivers it: to the page's own widget, past the window's filters.
    auto* view = Client().CurrentTab()->webkit->GetNativeWidget()->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(target, &tab);
    EXPECT_EQ(Frame().GetPaintManager().GetFocus(), focus);
}

class UpdaterStartTest : public BrowserWindowTest {
protected:
    void SetUp() override {}
    void Open(const std::u16string& updaterPath) {
        BrowserSettings settings = Settings();
        settings.updaterPath = updaterPath;
        settings.updaterParams = u"ver=1.00&auto=1";
        settings.updaterDelayMs = 0;
        OpenFrame(settings);
        ASSERT_TRUE(WaitUntil([] { return g_pClientUI->TabCount() == 1; }));
    }
    TempDir dir_;
};

TEST_F(UpdaterStartTest, StartsTheUpdaterOnceWithItsCommandLine) {
    const std::filesystem::path script = dir_.path() / "Update";
    const std::filesystem::path calls = dir_.path() / "calls";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << calls.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    Open(std::u16string(script.u16string()));
    ASSERT_TRUE(WaitUntil([&calls] { return FileText(calls) == "ver=1.00&auto=1\n"; }));
}

TEST_F(UpdaterStartTest, AMissingUpdaterIsOneLogLine) {
    g_pLogger = new CLogger(dir_.wide() + u"log");
    Open(dir_.wide() + u"Update");
    ASSERT_TRUE(WaitUntil([this] {
        return std::filesystem::exists(dir_.path() / "log") &&
               !std::filesystem::is_empty(dir_.path() / "log");
    }));
    const std::string log =
        FileText(std::filesystem::directory_iterator(dir_.path() / "log")->path());
    EXPECT_NE(log.find("Update"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    delete g_pLogger;
    g_pLogger = nullptr;
}

}  // namespace
