// The client handler against real pages served from 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QUrl>
#include <QWebEngineProfile>
#include <algorithm>
#include <fstream>
#include <thread>

#include "engine/cef_browser.h"
#include "engine/internal/engine_context.h"
#include "tests/engine/engine_page_helpers.h"
#include "tests/support/temp_dir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test gets a fresh recorder, host widget, handler and list of externally opened URLs, and
// BrowserFixture's destructor closes any browser a test leaves open, so no state carries over
// between tests.
class ClientHandler : public ::testing::Test, public BrowserFixture {};

// Drops title changes so the order check compares only the other message kinds; titles are checked
// separately through the last title message.
std::vector<UINT> TypesWithoutTitles(const std::vector<RecordedMessage>& messages) {
    std::vector<UINT> types;
    for (const RecordedMessage& m : messages) {
        if (m.message != WM_BROWSER_TITLE_CHANGE) types.push_back(m.message);
    }
    return types;
}

// A plain visible load. Every recorded message, title changes included, must carry the browser id
// in wParam. Apart from titles, the sequence must be exactly created, loading, start, address,
// end, idle.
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
    // Read from the unfiltered list, so this also expects no title change between the created
    // message and the first loading state.
    EXPECT_TRUE(messages[1].state.is_loading);
    EXPECT_EQ(recorder.Of(WM_BROWSER_LOAD_START)[0].text, url);
    EXPECT_EQ(recorder.Of(WM_BROWSER_ADDRESS_CHANGE)[0].text, url);
    EXPECT_EQ(recorder.Of(WM_BROWSER_LOAD_END)[0].text, url);
    // back() is used because the title may change more than once during a load; only the last one
    // has to be the page's title.
    EXPECT_EQ(recorder.Of(WM_BROWSER_TITLE_CHANGE).back().text, u"Hello");
    // The last message is the final loading state, and a first page has no history in either
    // direction.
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

// The host window is created without WS_VISIBLE. The test waits for the title "second" that
// /title-later is expected to set, tagged with this browser's id.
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

// Clicks go through ClickElement as real mouse events. Each pop-up they open becomes an
// open-new-tab request with wParam 0 instead of a browser id. No top-level window is added,
// nothing is reported as blocked, and the opener stays on its URL.
TEST_F(ClientHandler, PopupsTheUserOpensBecomeNewTabRequestsAndNoWindow) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    // The test waits for the first request before the next clicks, so the order of the two
    // requests is fixed.
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#blank")));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_OPEN_NEW_TAB); }));
    // A pop-up without an address is dropped; the request after it is the next one.
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#empty")));
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#open")));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Of(WM_BROWSER_OPEN_NEW_TAB).size() >= 2; }));

    const auto requests = recorder.Of(WM_BROWSER_OPEN_NEW_TAB);
    // Exactly two requests for three clicks shows that #empty produced none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].text, ServerUrl16("/page?title=blank"));
    EXPECT_EQ(requests[1].text, ServerUrl16("/page?title=opened"));
    for (const RecordedMessage& m : requests) EXPECT_EQ(m.wParam, 0u);
    EXPECT_FALSE(recorder.Has(WM_BROWSER_POPUP_BLOCKED));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_EQ(PageUrl(*browser).toStdU16String(), url);
}

// The same pop-ups started from script, with no real input events: the page's own window.open and
// a script-driven click on #blank are reported as blocked with the opener's id. The bare
// window.open() adds no report, so three attempts give two reports.
TEST_F(ClientHandler, PopupsAPageOpensOnItsOwnAreReportedNotOpened) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    const auto windowsBefore = QApplication::topLevelWidgets().size();

    RunScript(*browser, QStringLiteral("window.open('/page?title=own'); window.open();"
                                       "document.getElementById('blank').click(); true"));
    // The wait uses == 2, so a third report would make it time out instead of passing.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Of(WM_BROWSER_POPUP_BLOCKED).size() == 2; }));
    const auto blocked = recorder.Of(WM_BROWSER_POPUP_BLOCKED);
    EXPECT_EQ(blocked[0].text, ServerUrl16("/page?title=own"));
    EXPECT_EQ(blocked[1].text, ServerUrl16("/page?title=blank"));
    for (const RecordedMessage& m : blocked) {
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(browser->GetIdentifier()));
    }
    EXPECT_FALSE(recorder.Has(WM_BROWSER_OPEN_NEW_TAB));
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
}

// A download started by a scripted click is only reported: suggested name, URL, the page as
// referrer and its cookie. engineSaved is empty, and the engine's download directory listing must
// be unchanged afterwards.
TEST_F(ClientHandler, AWebDownloadIsReportedWithThePagesSessionAndTheEngineSavesNothing) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    const QString downloads = EngineProfile()->downloadPath();
    const QStringList before = QDir(downloads).entryList(QDir::Files);
    // Two cookies are set, but only sid has a path that covers /download, so the reported cookie
    // must hold sid alone.
    RunScript(*browser, QStringLiteral("document.cookie = 'sid=signed-in; path=/';"
                                       "document.cookie = 'other=1; path=/elsewhere'; true"));

    RunScript(*browser, QStringLiteral("document.getElementById('download').click()"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_DOWNLOAD); }));

    const auto reported = recorder.Of(WM_BROWSER_DOWNLOAD);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].wParam, static_cast<WPARAM>(browser->GetIdentifier()));
    const DownloadRequest& request = *reported[0].download;
    EXPECT_EQ(request.suggestedName, u"report.csv");
    EXPECT_EQ(request.url, ServerUrl16("/download"));
    EXPECT_EQ(request.referer, url);
    EXPECT_EQ(request.cookie, u"sid=signed-in");
    EXPECT_FALSE(request.engineSaved);
    // The page stays, and the engine's download directory gained nothing.
    EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), "popup");
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files), before);
}

// Downloads of data that exists only in the page (a data URL, a blob, an export) come with
// engineSaved set. The engine writes the bytes to the path the test passes to SaveTo and reports
// success through onFinished.
TEST_F(ClientHandler, WhatOnlyThePageCanFetchTheEngineSavesWhereTheProgramSays) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    TempDir dir;
    struct Row {
        const char* element;
        const char16_t* name;
        const char* bytes;
    } rows[] = {
        {"#data", u"note.txt", "hello data"},
        {"#blob", u"made.txt", "made in the page"},
        {"#export", u"export.csv", "month,12\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        // Cleared per row so Of(...)[0] is this row's download.
        recorder.Clear();
        ASSERT_TRUE(ClickElement(*browser, QString::fromUtf8(row.element)));
        ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_DOWNLOAD); }));
        const DownloadRequest& request = *recorder.Of(WM_BROWSER_DOWNLOAD)[0].download;
        EXPECT_EQ(request.suggestedName, row.name);
        ASSERT_TRUE(request.engineSaved);
        bool finished = false, saved = false;
        // The callback is set before SaveTo so that a completion reported during or soon after the
        // call is not missed.
        request.engineSaved->onFinished = [&](bool ok) {
            finished = true;
            saved = ok;
        };
        const std::filesystem::path target = dir.path() / std::filesystem::path(row.name);
        request.engineSaved->SaveTo(QString::fromStdString(target.string()).toStdU16String());
        ASSERT_TRUE(WaitUntil([&] { return finished; }));
        EXPECT_TRUE(saved);
        // The file is read in binary mode, so the bytes must match exactly, including the newline
        // of the export row.
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.bytes);
    }

    // Cancelled before the user chose a place: nothing is left anywhere of ours.
    recorder.Clear();
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#data")));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_DOWNLOAD); }));
    // Cancel is called without any SaveTo; afterwards the temp directory may hold no .part file of
    // the matching pattern.
    recorder.Of(WM_BROWSER_DOWNLOAD)[0].download->engineSaved->Cancel();
    EXPECT_FALSE(QDir::temp().entryList({QStringLiteral("pellora-*.part")}, QDir::Files).size() >
                 0);
}

// ClosedPort gives a port nothing listens on, so the load fails with -102. The URL carries "<b>"
// to check that the error page escapes it and still names the URL.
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
    // The server holds /slow so that StopLoad interrupts a load that is still in progress.
    HoldSlowPages();
    recorder.Clear();

    browser->LoadURL(ServerUrl16("/slow"));
    ASSERT_TRUE(WaitUntil([&] { return recorder.Has(WM_BROWSER_LOAD_START); }));
    browser->StopLoad();
    // The wait result is stored so ReleaseSlowPages runs before the assert; an ASSERT failure
    // returns at once and would otherwise leave the server holding the request.
    const bool idle = WaitUntil([&] {
        return recorder.Has(WM_BROWSER_LOADING_STATE,
                            [](const RecordedMessage& m) { return !m.state.is_loading; });
    });
    ReleaseSlowPages();
    ASSERT_TRUE(idle);
    // The stopped load posts no load end, and the previous page's title and text remain.
    EXPECT_FALSE(recorder.Has(WM_BROWSER_LOAD_END));
    EXPECT_EQ(RunScript(*browser, QStringLiteral("document.title")).toString(), "Kept");
    EXPECT_EQ(PageText(*browser), "Kept");
}

// A URL with an unknown scheme asks the user and, on yes, goes to openedExternally. A no opens
// nothing, and a navigation the page starts by itself is neither asked about nor opened. mailto
// instead ends on the error page with -302.
TEST_F(ClientHandler, UnknownSchemeGoesToTheDesktopOnceTheUserAgreesOrToTheErrorPage) {
    const std::u16string url = ServerUrl16("/popup");
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    AskedQuestions().clear();
    // The answer the fixture's question stub returns; every question's text is recorded in
    // AskedQuestions.
    QuestionAnswer() = true;

    // Typed, as into the address box: asked, then opened.
    browser->LoadURL(u"pelloratest://item/1");
    ASSERT_TRUE(WaitUntil([&] { return !openedExternally.empty(); }));
    EXPECT_THAT(openedExternally, ElementsAre(u"pelloratest://item/1"));
    EXPECT_THAT(AskedQuestions(),
                ElementsAre(u"网页要打开外部程序：\npelloratest://item/1\n是否允许？"));
    // The page stays on /popup, whose text contains "blank".
    EXPECT_EQ(PageText(*browser).contains("blank"), true);

    // A click on a link: asked; the answer no opens nothing.
    QuestionAnswer() = false;
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#external")));
    ASSERT_TRUE(WaitUntil([&] { return AskedQuestions().size() == 2; }));
    EXPECT_EQ(AskedQuestions()[1], u"网页要打开外部程序：\npelloratest://item/2\n是否允许？");
    QuestionAnswer() = true;

    // The page on its own: neither asked nor opened.
    RunScript(*browser, QStringLiteral("location.href = 'pelloratest://item/3';"
                                       "document.getElementById('external').click(); true"));
    // The third question is for item/2, not item/3. This shows that the scripted location change
    // and the scripted click asked nothing, while the real click asked and, with yes, opened.
    ASSERT_TRUE(ClickElement(*browser, QStringLiteral("#external")));
    ASSERT_TRUE(WaitUntil([&] { return AskedQuestions().size() == 3; }));
    EXPECT_EQ(AskedQuestions()[2], u"网页要打开外部程序：\npelloratest://item/2\n是否允许？");
    EXPECT_THAT(openedExternally, ElementsAre(u"pelloratest://item/1", u"pelloratest://item/2"));

    browser->LoadURL(u"mailto:someone@example.com");
    ASSERT_TRUE(WaitUntil([&] { return PageText(*browser).contains("Failed to load URL"); }));
    const std::string text = PageText(*browser).toStdString();
    EXPECT_THAT(text, HasSubstr("mailto:someone@example.com"));
    EXPECT_THAT(text, HasSubstr("ERR_UNKNOWN_URL_SCHEME"));
    EXPECT_THAT(text, HasSubstr("(-302)"));
    // Still two: the mailto load opened nothing externally.
    EXPECT_EQ(openedExternally.size(), 2u);
}

// Menu commands are called on the handler directly. Open-in-new-tab, copy-link and reload return
// false; show-devtools returns true. Open-in-new-tab posts a request with the link URL, and
// copy-link puts it on the clipboard (an empty link leaves the clipboard empty).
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

    // Developer tools are recognised as a visible top-level widget titled "DevTools".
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
    // Closing the inspected browser must also close its open tools window.
    handler->CloseBrowser(browser, true);
    EXPECT_TRUE(WaitUntil([&] { return countDevTools() == 0; }));
}

// Entries set with SetPageMenuEntries are appended last on the page and selection menus, but not
// on link or editable ones. They keep their label and disabled state, and choosing one returns
// true and posts a menu-command message carrying the browser id and the command.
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
        // For the link and field cases the last item must be something else.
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

// CloseBrowser is called from a thread that ends before the wait. The close still completes: the
// handler drops the browser and its host window is gone. After that, PageOf finds no page, so
// LoadURL has no visible effect and PageUrl is empty.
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

// window.close from the page is ignored; the browser keeps answering scripts and stays known to
// the handler. CloseBrowser with false then closes it.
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

namespace {

// Open disables universal access from file URLs. A local page's fetch of a sibling file and of the
// local server must both fail, and the sibling file shown in an iframe must not be readable. An
// image next to the page still loads: naturalWidth 4 is the width of the saved picture.
TEST_F(ClientHandler, ALocalFileReachesNeitherOtherFilesNorRemoteSitesButShowsItsPictures) {
    TempDir dir;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir.path() / "pic.png").string())));
    std::ofstream(dir.path() / "other.txt") << "secret";
    std::ofstream(dir.path() / "page.html")
        << "<html><head><title>local</title></head><body><img id='pic' src='pic.png'>"
           "<iframe id='frame' src='other.txt'></iframe><script>"
           "function tried(url) { return fetch(url).then(function (r) { return r.text(); })"
           "  .then(function () { return 'read'; }, function () { return 'refused'; }); }"
           "Promise.all([tried('other.txt'), tried('"
        << ServerUrl("/page?title=remote")
        << "')]).then(function (r) { window.tried = r.join(); });"
           "</script></body></html>";
    const std::u16string url =
        QUrl::fromLocalFile(QString::fromStdString((dir.path() / "page.html").string()))
            .toString()
            .toStdU16String();
    const auto browser = Open(url);
    ASSERT_TRUE(WaitLoaded(browser->GetIdentifier(), url));
    // window.tried is set only after both fetches settle; until then undefined comes back as an
    // invalid QVariant, so the wait uses a 5000 limit.
    ASSERT_TRUE(WaitUntil([&] { return RunScript(*browser, "window.tried").isValid(); }, 5000));
    EXPECT_EQ(RunScript(*browser, "window.tried").toString(), "refused,refused");
    EXPECT_EQ(RunScript(*browser, "document.getElementById('pic').naturalWidth").toInt(), 4);
    EXPECT_FALSE(RunScript(*browser,
                           "try { document.getElementById('frame').contentDocument"
                           ".body.textContent } catch (e) { '' }")
                     .toString()
                     .contains("secret"));
}

}  // namespace
