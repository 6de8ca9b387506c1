// The browser view control in a skinned window, its browser reporting to a recorder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QWidget>

#include "dui/builder/window_impl_base.h"
#include "dui/controls/container_ui.h"
#include "engine/cef_browser.h"
#include "engine/cef_webkit_ui.h"
#include "tests/engine/engine_page_helpers.h"

namespace {

// A window whose skin is inline markup with one vertical layout named web, where every view of
// these tests is added.
class WebWindow : public WindowImplBase {
public:
    CContainerUI* web() {
        // The cast relies on the skin above, which declares web as a layout container.
        return static_cast<CContainerUI*>(GetPaintManager().FindControl(u"web"));
    }

protected:
    std::u16string GetWindowClassName() const override { return u""; }
    std::u16string GetSkinFile() override {
        return u"<Window size='800,600'><VerticalLayout name='web'/></Window>";
    }
};

class WebkitUI : public ::testing::Test {
protected:
    // The window has to exist before AddView, since views go into its web layout.
    void SetUp() override { ASSERT_NE(window.Create(nullptr, u"web", WS_VISIBLE, 0), nullptr); }

    // A control in the window's web area whose browser starts at the URL.
    CCefWebkitUI* AddView(const std::u16string& url) {
        // The view's browser reports its messages to the fixture's recorder, and every test reads
        // those messages.
        auto* view = new CCefWebkitUI(recorder, url, 0, 0, 800, 600);
        window.web()->Add(view);
        return view;
    }

    // True once a creation message came and its wParam is this view's browser id; each test adds
    // only one view, so the first such message is its own.
    bool WaitCreated(CCefWebkitUI& view) {
        return WaitUntil([&] { return recorder.Has(WM_BROWSER_CREATED); }) &&
               view.GetBrowserId() == static_cast<int>(recorder.Of(WM_BROWSER_CREATED)[0].wParam);
    }

    // Keeps waiting until a load end with exactly this URL is recorded and the latest message is
    // an idle loading state, so a load that is still busy or an earlier page does not count. Has
    // returning true means the list is not empty when back() is read.
    bool WaitLoaded(const std::u16string& url) {
        return WaitUntil([&] {
            const auto& all = recorder.messages();
            return recorder.Has(WM_BROWSER_LOAD_END,
                                [&](const RecordedMessage& m) { return m.text == url; }) &&
                   all.back().message == WM_BROWSER_LOADING_STATE && !all.back().state.is_loading;
        });
    }

    // Calls every operation that needs a browser.
    static void CallEverything(CCefWebkitUI& view) {
        // Each call would leave a trace of 'ignored' in a title or URL, which lets the tests see
        // that nothing happened.
        view.LoadURL(ServerUrl16("/page?title=ignored"));
        view.GoBack();
        view.GoForward();
        view.Reload();
        view.StopLoad();
        view.ExecuteJavaScript(u"document.title = 'ignored'");
        view.SetFocus();
    }

    // Declared before the window, so it is destroyed after it and outlives the views that report
    // to it.
    MessageRecorder recorder;
    WebWindow window;
};

TEST_F(WebkitUI, IsACefWebkitControlThatDoesNothingBeforeItsBrowserExists) {
    const std::u16string url = ServerUrl16("/page?title=First");
    CCefWebkitUI* view = AddView(url);
    EXPECT_EQ(view->GetClass(), u"CefWebkit");
    EXPECT_EQ(view->GetInterface(u"CefWebkit"), view);
    EXPECT_EQ(view->GetBrowserId(), 0);
    EXPECT_EQ(view->GetBrowser(), nullptr);
    // Before the browser exists these calls, and the close, are dropped rather than queued: the
    // browser is still created and only ever loads the first URL.
    CallEverything(*view);
    view->CloseBrowser();

    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitLoaded(url));
    for (const RecordedMessage& m : recorder.Of(WM_BROWSER_LOAD_START)) EXPECT_EQ(m.text, url);
    EXPECT_FALSE(recorder.Has(WM_BROWSER_TITLE_CHANGE,
                              [](const RecordedMessage& m) { return m.text == u"ignored"; }));
}

TEST_F(WebkitUI, AfterCloseBrowserEveryOperationDoesNothing) {
    const std::u16string url = ServerUrl16("/page?title=Closing");
    CCefWebkitUI* view = AddView(url);
    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitLoaded(url));
    const std::shared_ptr<CefBrowser> browser = view->GetBrowser();

    // After the close the id and browser are cleared at once, and the cleared recorder shows that
    // the later calls and the second close send nothing.
    view->CloseBrowser();
    EXPECT_EQ(view->GetBrowserId(), 0);
    EXPECT_EQ(view->GetBrowser(), nullptr);
    recorder.Clear();
    CallEverything(*view);
    view->CloseBrowser();
    EXPECT_TRUE(WaitUntil([&] { return browser->GetHostWindow() == nullptr; }));
    EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(WebkitUI, LoadUrlStopsALoadingPageBeforeTheNewOne) {
    HoldSlowPages();
    CCefWebkitUI* view = AddView(ServerUrl16("/slow"));
    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_LOAD_START); }));

    const std::u16string next = ServerUrl16("/page?title=Next");
    view->LoadURL(next);
    const bool loaded = WaitLoaded(next);
    // Released before the assertion, so a failed wait does not leave the server holding the slow
    // page.
    ReleaseSlowPages();
    ASSERT_TRUE(loaded);

    // The slow load went idle before the next one started, and never ended.
    std::vector<std::string> order;
    for (const RecordedMessage& m : recorder.messages()) {
        if (m.message == WM_BROWSER_LOAD_START) order.push_back("start");
        if (m.message == WM_BROWSER_LOAD_END) order.push_back("end");
        if (m.message == WM_BROWSER_LOADING_STATE) {
            order.push_back(m.state.is_loading ? "loading" : "idle");
        }
    }
    // The slow page's start is followed by idle without an end, which shows LoadURL stopped it
    // before starting the next.
    EXPECT_THAT(order, ::testing::ElementsAre("loading", "start", "idle", "loading", "start", "end",
                                              "idle"));
    EXPECT_EQ(recorder.Of(WM_BROWSER_LOAD_END)[0].text, next);
}

TEST_F(WebkitUI, AddressesWithoutSchemeLoadOverHttp) {
    const std::u16string first = ServerUrl16("/page?title=Start");
    CCefWebkitUI* view = AddView(first);
    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitLoaded(first));
    const std::u16string hostAndPort = ServerUrl16("").substr(7);
    struct Case {
        std::u16string typed;
        std::u16string loaded;
    };
    const Case cases[] = {
        {hostAndPort + u"/page?title=Bare", ServerUrl16("/page?title=Bare")},
        {hostAndPort, ServerUrl16("/")},
        {ServerUrl16("/page?title=Full"), ServerUrl16("/page?title=Full")},
    };
    for (const Case& c : cases) {
        // Clearing before each case lets WaitLoaded match only this load's messages.
        recorder.Clear();
        view->LoadURL(c.typed);
        EXPECT_TRUE(WaitLoaded(c.loaded)) << QString::fromStdU16String(c.typed).toStdString();
    }
}

TEST_F(WebkitUI, PagesWithoutACharsetAreReadAsUtf8) {
    const std::u16string url = ServerUrl16("/no-charset");
    CCefWebkitUI* view = AddView(url);
    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitLoaded(url));
    // The page is served without a charset, so the title comes through only if the bytes are read
    // as UTF-8.
    EXPECT_EQ(recorder.Of(WM_BROWSER_TITLE_CHANGE).back().text, u"中文");
}

TEST_F(WebkitUI, GoBackAtTheStartOfHistoryDoesNothingAndLaterGoesBack) {
    const std::u16string first = ServerUrl16("/page?title=One");
    CCefWebkitUI* view = AddView(first);
    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitLoaded(first));
    // With one history entry there is nothing behind or ahead, so these calls start no load; the
    // count of two load starts below confirms it.
    view->GoBack();
    view->GoForward();

    const std::u16string second = ServerUrl16("/page?title=Two");
    view->LoadURL(second);
    ASSERT_TRUE(WaitLoaded(second));
    EXPECT_EQ(recorder.Of(WM_BROWSER_LOAD_START).size(), 2u);

    recorder.Clear();
    view->GoBack();
    ASSERT_TRUE(WaitLoaded(first));
    recorder.Clear();
    view->GoForward();
    EXPECT_TRUE(WaitLoaded(second));
}

TEST_F(WebkitUI, ViewFollowsTheControlsRectangleVisibilityAndScripts) {
    const std::u16string url = ServerUrl16("/page?title=Shown");
    CCefWebkitUI* view = AddView(url);
    ASSERT_TRUE(WaitCreated(*view));
    ASSERT_TRUE(WaitLoaded(url));
    QWidget* engineView = view->GetBrowser()->GetHostWindow();
    ASSERT_NE(engineView, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return engineView->isVisible(); }));

    view->SetVisible(false);
    // Visibility reaches the engine's widget at once, while the size below arrives later and needs
    // a wait.
    EXPECT_FALSE(engineView->isVisible());
    view->SetVisible(true);
    EXPECT_TRUE(engineView->isVisible());

    // The rectangle 10,20 to 410,320 is 400 wide and 300 high.
    view->SetPos(RECT{10, 20, 410, 320});
    EXPECT_TRUE(WaitUntil([&] { return engineView->size() == QSize(400, 300); }));

    view->ExecuteJavaScript(u"document.title = 'from script'");
    EXPECT_TRUE(WaitUntil([&] {
        return recorder.Has(WM_BROWSER_TITLE_CHANGE,
                            [](const RecordedMessage& m) { return m.text == u"from script"; });
    }));
    view->CloseBrowser();
}

}  // namespace
