// The client handler against real pages served from 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QUrl>
#include <QWebEngineProfile>
#include <algorithm>
#include <thread>

#include "engine/cef_browser.h"
#include "engine/internal/engine_context.h"
#include "tests/engine/engine_page_helpers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ClientHandler : public ::testing::Test, public BrowserFixture {};

std::vector<UINT> TypesWithoutTitles(const std::vector<RecordedMessage>& messages) {
    std::vector<UINT> types;
    for (const RecordedMessage& m : messages) {
        if (m.message != WM_BROWSER_TITLE_CHANGE) types.push_back(m.message);
    }
    return types;
}

TEST_F(ClientHandler, PageLoadPostsItsMessagesInOrderWithTheBrowserId) {
    const std::u16string url = ServerUrl16("/page?title=Hello");
    const auto browser = Open(url);
    ASSERT_TRUE(browser);
    const int id = browser->GetIdentifier();
    ASSERT_TRUE(WaitLoaded(id, url));

    const std::vector<RecordedMessage> messages = recorder.messages();
    for (const RecordedMessage& m : messages) EXPECT_EQ(m.wParam, static_cast<WPARAM>(id));
    EXPECT_THAT(
        TypesWithoutTitles(messages),
        ElementsAre(WM_BROWSER_CREATED, WM_BROWSER_LOADING_STATE, WM_BROWSER_LOAD_START,
                    WM_BROWSER_ADDRESS_CHANGE, WM_BROWSER_LOAD_END, WM_BROWSER_LOADING_STATE));
    EXPECT_TRUE(messages[1].state.is_loading);
    EXPECT_EQ(recorder.Of(WM_BROWSER_LOAD_START)[0].text, url);
    EXPECT_EQ(recorder.Of(WM_BROWSER_ADDRESS_CHANGE)[0].text, url);
    EXPECT_EQ(recorder.Of(WM_BROWSER_LOAD_END)[0].text, url);
    EXPECT_EQ(recorder.Of(WM_BROWSER_TITLE_CHANGE).back().text, u"Hello");
    const BrowserLoadingState idle = messages.back().state;
    EXPECT_FALSE(idle.is_loading);
    EXPECT_FALSE(idle.can_go_back);
    EXPECT_FALSE(idle.can_go_forward);

    // A second page can go back to the first.
    recorder.Clear();
    const std::u16string second = ServerUrl16("/page?title=Second");
    browser->LoadURL(second);
    ASSERT_TRUE(WaitLoaded(id, second));
    EXPECT_TRUE(recorder.messages().back().state.can_go_back);
    EXPECT_FALSE(recorder.messages().back().state.can_go_forward);
}

TEST_F(ClientHandler, TitleChangeOfAHiddenViewStillArrives) {
    const auto browser = Open(ServerUrl16("/title-later"), false);
    ASSERT_TRUE(browser);
    EXPECT_FALSE(browser->GetHostWindow()->isVisible());
    EXPECT_TRUE(WaitUntil([&] {
        return recorder.Has(WM_BROWSER_TITLE_CHANGE, [&](const RecordedMessage& m) {
            return m.text == u"second" && m.wParam == static_cast<WPARAM>(browser->GetIdentifier());
        });
    }));
}

TEST_F(ClientHandler, PopupsBecomeOneNewTabRequestEachAndNoWindow) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    RunScript(*browser, QStringLiteral("document.getElementById('blank').click()"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_OPEN_NEW_TAB); }));
    RunScript(*browser, QStringLiteral("window.open('/page?title=opened')"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Of(WM_BROWSER_OPEN_NEW_TAB).size() == 2; }));
    // Pop-ups without an address are dropped; the request after them is the next one.
    RunScript(*browser,
              QStringLiteral("window.open(); window.open(''); window.open('/page?title=last')"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Of(WM_BROWSER_OPEN_NEW_TAB).size() >= 3; }));

    const auto requests = recorder.Of(WM_BROWSER_OPEN_NEW_TAB);
    EXPECT_EQ(requests[0].text, ServerUrl16("/page?title=blank"));
    EXPECT_EQ(requests[1].text, ServerUrl16("/page?title=opened"));
    EXPECT_EQ(requests[2].text, ServerUrl16("/page?title=last"));
    for (const RecordedMessage& m : requests) EXPECT_EQ(m.wParam, 0u);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_EQ(PageUrl(*browser).toStdU16String(), url);
}

TEST_F(ClientHandler, DownloadIsReportedAndTheEngineSavesNothing) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    const QString downloads = EngineProfile()->downloadPath();
    const QStringList before = QDir(downloads).entryList(QDir::Files);

    RunScript(*browser, QStringLiteral("document.getElementById('download').click()"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_DOWNLOAD); }));

    const auto reported = recorder.Of(WM_BROWSER_DOWNLOAD);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].name, u"report.csv");
    EXPECT_EQ(reported[0].text, ServerUrl16("/download"));
    // The page stays, and the engine's download directory gained nothing.
    EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), "popup");
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files), before);
}

TEST_F(ClientHandler, RefusedConnectionShowsTheErrorPageUnderTheFailedUrl) {
    const std::u16string url =
        u"http://127.0.0.1:" + QString::number(ClosedPort()).toStdU16String() + u"/x?a=<b>";
    const auto browser = Open(url);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(WaitUntil([&] { return PageText(*browser).contains("Failed to load URL"); }));

    const QString text = PageText(*browser);
    EXPECT_THAT(text.toStdString(), HasSubstr("ERR_CONNECTION_REFUSED"));
    EXPECT_THAT(text.toStdString(), HasSubstr("(-102)"));
    EXPECT_THAT(text.toStdString(),
                HasSubstr(QUrl(QString::fromStdU16String(url)).toString().toStdString()));
    EXPECT_EQ(PageUrl(*browser), QUrl(QString::fromStdU16String(url)).toString());
    // The escaped URL added no element to the page.
    EXPECT_EQ(
        RunScript(*browser, QStringLiteral("document.getElementsByTagName('b').length")).toInt(),
        0);
}

TEST_F(ClientHandler, AbortedLoadLeavesThePageAsItWas) {
    const std::u16string url = ServerUrl16("/page?title=Kept");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    HoldSlowPages();
    recorder.Clear();

    browser->LoadURL(ServerUrl16("/slow"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_LOAD_START); }));
    browser->StopLoad();
    const bool idle = WaitUntil([&] {
        return recorder.Has(WM_BROWSER_LOADING_STATE,
                            [](const RecordedMessage& m) { return !m.state.is_loading; });
    });
    ReleaseSlowPages();
    ASSERT_TRUE(idle);
    EXPECT_FALSE(recorder.Has(WM_BROWSER_LOAD_END));
    EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), "Kept");
    EXPECT_EQ(PageText(*browser), "Kept");
}

TEST_F(ClientHandler, UnknownSchemeGoesToTheDesktopOrToTheErrorPage) {
    const std::u16string url = ServerUrl16("/page?title=Start");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));

    browser->LoadURL(u"pelloratest://item/1");
    ASSERT_TRUE(WaitUntil([&] { return !openedExternally.empty(); }));
    EXPECT_THAT(openedExternally, ElementsAre(u"pelloratest://item/1"));
    EXPECT_EQ(PageText(*browser), "Start");

    browser->LoadURL(u"mailto:someone@example.com");
    ASSERT_TRUE(WaitUntil([&] { return PageText(*browser).contains("Failed to load URL"); }));
    const std::string text = PageText(*browser).toStdString();
    EXPECT_THAT(text, HasSubstr("mailto:someone@example.com"));
    EXPECT_THAT(text, HasSubstr("ERR_UNKNOWN_URL_SCHEME"));
    EXPECT_THAT(text, HasSubstr("(-302)"));
    EXPECT_EQ(openedExternally.size(), 1u);
}

TEST_F(ClientHandler, MenuCommandsOpenTabCopyLinkAndOpenDeveloperTools) {
    const auto browser = Open(ServerUrl16("/page?title=Menu"));
    ASSERT_TRUE(browser);
    CefContextMenuParams link;
    link.typeFlags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK;
    link.linkUrl = link.unfilteredLinkUrl = u"http://127.0.0.1/item?id=1";

    EXPECT_FALSE(handler->OnContextMenuCommand(*browser, link, MENU_ID_OPEN_IN_NEW_TAB));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_OPEN_NEW_TAB); }));
    EXPECT_EQ(recorder.Of(WM_BROWSER_OPEN_NEW_TAB)[0].text, link.linkUrl);

    QClipboard* clipboard = QGuiApplication::clipboard();
    EXPECT_FALSE(handler->OnContextMenuCommand(*browser, link, MENU_ID_COPY_LINK_ADDRESS));
    EXPECT_EQ(clipboard->text(), QString::fromStdU16String(link.linkUrl));
    CefContextMenuParams empty = link;
    empty.linkUrl = empty.unfilteredLinkUrl = u"";
    EXPECT_FALSE(handler->OnContextMenuCommand(*browser, empty, MENU_ID_COPY_LINK_ADDRESS));
    EXPECT_TRUE(clipboard->text().isEmpty());

    EXPECT_FALSE(handler->OnContextMenuCommand(*browser, link, MENU_ID_RELOAD));

    const auto isDevTools = [](QWidget* widget) {
        return widget->windowTitle() == "DevTools" && widget->isVisible();
    };
    const auto countDevTools = [&] {
        const auto widgets = QApplication::topLevelWidgets();
        return std::count_if(widgets.begin(), widgets.end(), isDevTools);
    };
    EXPECT_TRUE(handler->OnContextMenuCommand(*browser, link, MENU_ID_SHOW_DEVTOOLS));
    EXPECT_EQ(countDevTools(), 1);
    // A second request raises the open window; its handler posts nothing.
    const size_t posted = recorder.messages().size();
    EXPECT_TRUE(handler->OnContextMenuCommand(*browser, link, MENU_ID_SHOW_DEVTOOLS));
    EXPECT_EQ(countDevTools(), 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isDevTools(widget)) widget->close();
    }
    EXPECT_TRUE(WaitUntil([&] { return countDevTools() == 0; }));
    EXPECT_EQ(recorder.messages().size(), posted);

    // Open tools close with the browser they inspect.
    EXPECT_TRUE(handler->OnContextMenuCommand(*browser, link, MENU_ID_SHOW_DEVTOOLS));
    EXPECT_EQ(countDevTools(), 1);
    handler->CloseBrowser(browser, true);
    EXPECT_TRUE(WaitUntil([&] { return countDevTools() == 0; }));
}

TEST_F(ClientHandler, PageMenuEntriesOfTheWindowEndThePageMenuAndComeBackAsMessages) {
    const auto browser = Open(ServerUrl16("/page?title=Entries"));
    ASSERT_TRUE(browser);
    constexpr int kEntry = 26800;
    handler->SetPageMenuEntries({{kEntry, u"复制文案", false}});
    const struct {
        const char* name;
        int flags;
        bool shown;
    } cases[] = {
        {"page", CM_TYPEFLAG_PAGE, true},
        {"selected text", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_SELECTION, true},
        {"link", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK, false},
        {"field", CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CefContextMenuParams params;
        params.typeFlags = c.flags;
        CefMenuModel model;
        AppendEngineMenu(params, model);
        handler->OnBeforeContextMenu(*browser, params, model);
        ASSERT_FALSE(model.items().empty());
        const CefMenuModel::Item& last = model.items().back();
        EXPECT_EQ(last.commandId == kEntry, c.shown);
        if (c.shown) {
            EXPECT_EQ(last.label, u"复制文案");
            EXPECT_FALSE(last.enabled);
        }
    }

    CefContextMenuParams page;
    page.typeFlags = CM_TYPEFLAG_PAGE;
    EXPECT_TRUE(handler->OnContextMenuCommand(*browser, page, kEntry));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_MENU_COMMAND); }));
    const RecordedMessage chosen = recorder.Of(WM_BROWSER_MENU_COMMAND)[0];
    EXPECT_EQ(chosen.wParam, static_cast<WPARAM>(browser->GetIdentifier()));
    EXPECT_EQ(chosen.command, kEntry);

    // Taken away, the entry is neither shown nor taken.
    handler->SetPageMenuEntries({});
    CefMenuModel model;
    AppendEngineMenu(page, model);
    handler->OnBeforeContextMenu(*browser, page, model);
    EXPECT_NE(model.items().back().commandId, kEntry);
    EXPECT_FALSE(handler->OnContextMenuCommand(*browser, page, kEntry));
}

TEST_F(ClientHandler, CloseBrowserFromAnotherThreadClosesOnTheUiThread) {
    const auto browser = Open(ServerUrl16("/page?title=Close"));
    ASSERT_TRUE(browser);
    std::thread([this, browser] { handler->CloseBrowser(browser, true); }).join();
    EXPECT_TRUE(WaitUntil([&] { return handler->GetBrowser() == nullptr; }));
    EXPECT_EQ(browser->GetHostWindow(), nullptr);
    // Operations on a closed browser do nothing.
    browser->LoadURL(ServerUrl16("/page?title=After"));
    EXPECT_TRUE(PageUrl(*browser).isEmpty());
}

TEST_F(ClientHandler, PageScriptCannotCloseItsBrowserButAGentleCloseDoes) {
    const std::u16string url = ServerUrl16("/page?title=Stay");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    RunScript(*browser, QStringLiteral("window.close()"));
    // The page answers scripts after its close request went by.
    EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), "Stay");
    EXPECT_NE(handler->GetBrowser(), nullptr);

    handler->CloseBrowser(browser, false);
    EXPECT_TRUE(WaitUntil([&] { return handler->GetBrowser() == nullptr; }));
}

}  // namespace
