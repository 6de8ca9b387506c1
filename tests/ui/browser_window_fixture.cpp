/*
 * Builds a real browser frame for the UI tests, tears it down again, and gives the tests helpers
 * to drive it. SetUp opens the frame with Settings(), waits until the first tab shows the home
 * page, and keeps that tab's key. The helpers that post engine messages end with Settle(), so a
 * test reads the state only after the frame has handled the message. Tab lookups go through the
 * global client, which TearDown clears along with the window handle once the frame is destroyed.
 */
#include "tests/ui/browser_window_fixture.h"

#include <algorithm>
#include <utility>

#include "dui/controls/edit_ui.h"
#include "dui/core/window_api.h"
#include "engine/main_window.h"

BrowserSettings BrowserWindowTest::Settings() const {
    BrowserSettings settings;
    settings.version = u"1.00";
    // SetUp waits for this page's title, "home", on the first tab.
    settings.home = ServerUrl16("/page?title=home");
    settings.imageBase = ServerUrl16("");
    return settings;
}

void BrowserWindowTest::SetUp() {
    OpenFrame(Settings());
    // An ASSERT in SetUp stops the test before its body runs.
    ASSERT_TRUE(WaitUntil([this] { return Client().TabCount() == 1; }));
    homeKey_ = Client().Tabs()[0].key;
    ASSERT_TRUE(WaitShown(homeKey_, u"home"));
}

void BrowserWindowTest::OpenFrame(const BrowserSettings& settings, HistoryActions historyActions) {
    frame_ = std::make_unique<CFrameWnd>(settings, DownloadDialogs(), std::move(historyActions));
    frame_->Create(nullptr, u"Pellora浏览器", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE);
    frame_->CenterWindow();
    frame_->ShowWindow(true, true);
}

void BrowserWindowTest::TearDown() {
    // Tabs are closed while the frame still exists. The check skips this step when no client is
    // set.
    if (g_pClientUI) g_pClientUI->CloseAll();
    frame_.reset();
    // Both globals are cleared so that nothing after this test reaches the destroyed frame through
    // them.
    g_pClientUI = nullptr;
    g_hMainWnd = nullptr;
    Settle();
}

TabInfo* BrowserWindowTest::Tab(const std::u16string& key) {
    const int index = Client().IndexOfKey(key);
    // An index below zero means the key is unknown, so the result is null.
    return index < 0 ? nullptr : const_cast<TabInfo*>(&Client().Tabs()[index]);
}

std::u16string BrowserWindowTest::CurrentKey() {
    TabInfo* current = Client().CurrentTab();
    return current ? current->key : std::u16string();
}

std::u16string BrowserWindowTest::AddressText() { return Find(u"edit_navbar_url_addr")->GetText(); }

std::u16string BrowserWindowTest::OpenPage(const std::string& title, int index, bool select) {
    // The new tab's key is found by comparing the keys from before and after NewTab. If no key is
    // new, the key stays empty and WaitShown fails, naming the title.
    const std::vector<std::u16string> before = Keys();
    Client().NewTab(index, select, ServerUrl16("/page?title=" + title));
    std::u16string key;
    for (const std::u16string& k : Keys()) {
        if (std::find(before.begin(), before.end(), k) == before.end()) key = k;
    }
    // The title is widened byte by byte, so only ASCII titles compare as expected.
    EXPECT_TRUE(WaitShown(key, std::u16string(title.begin(), title.end()))) << title;
    return key;
}

bool BrowserWindowTest::WaitShown(const std::u16string& key, const std::u16string& title) {
    return WaitUntil([this, &key, &title] {
        TabInfo* tab = Tab(key);
        // A browser id of 0 means the tab's browser does not exist yet. Title and loading are
        // checked together so that a page still loading does not pass.
        return tab && tab->webkit->GetBrowserId() != 0 && tab->pageTitle == title && !tab->loading;
    });
}

std::vector<std::u16string> BrowserWindowTest::Keys() {
    std::vector<std::u16string> keys;
    for (const TabInfo& tab : Client().Tabs()) keys.push_back(tab.key);
    return keys;
}

void BrowserWindowTest::Click(const std::u16string& name) { ClickControl(Find(name)); }

void BrowserWindowTest::ClickControl(CControlUI* control) {
    ASSERT_NE(control, nullptr);
    // The click is delivered as the control's notification, not as mouse input.
    frame_->GetPaintManager().SendNotify(control, DUI_MSGTYPE_CLICK);
}

void BrowserWindowTest::PostText(UINT message, int browserId, const std::u16string& text) {
    PostMessage(frame_->GetHWND(), message, static_cast<WPARAM>(browserId),
                reinterpret_cast<LPARAM>(new CefString(text)));
    Settle();
}

void BrowserWindowTest::PostLoadingState(int browserId, bool loading, bool back, bool forward) {
    auto* state = new BrowserLoadingState;
    state->is_loading = loading;
    state->can_go_back = back;
    state->can_go_forward = forward;
    PostMessage(frame_->GetHWND(), WM_BROWSER_LOADING_STATE, static_cast<WPARAM>(browserId),
                reinterpret_cast<LPARAM>(state));
    Settle();
}

void BrowserWindowTest::Settle() {
    // Posted messages and tasks run in the order queued: once this one ran, so did they.
    bool done = false;
    RunOnUiThread([&done] { done = true; });
    WaitUntil([&done] { return done; });
}
