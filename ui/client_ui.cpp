/*
 * Runs the browser window's client area: the tab strip, the navigation bar and the web views.
 * m_tabs holds one TabInfo per tab in the same order as the tab buttons in container_tabs and the
 * views in container_web. Each tab is found by a generated key that is also stored in its button's
 * and its view's user data. Clicks, keys and engine messages posted to the paint window all arrive
 * here and go through RunCommand or OnEngineMessage, which update the matching TabInfo and resync
 * the buttons when that tab is the selected one. BindControls looks up the controls, builds the
 * item-page, list-page, zoom and find-bar helpers, and starts the home timer that opens the first
 * tab. Each change to the tabs marks the session as changed, and a one-second timer then writes a
 * snapshot through m_memory.
 */
#include "ui/client_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/edit_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_api.h"
#include "engine/cef_webkit_ui.h"
#include "platform/clock.h"
#include "platform/diag.h"
#include "service/logger.h"
#include "service/text_utils.h"
#include "ui/address_input.h"
#include "ui/download_wnd.h"
#include "ui/item_hosts.h"
#include "ui/promotion_text.h"
#include "ui/tab_ui.h"
#include "ui/tab_width.h"
#include "ui/ui_messages.h"

namespace {

// These timers share the paint window with the list-page and promotion timers. WM_TIMER passes any
// id other than these two on to those helpers.
constexpr UINT_PTR kHomeTimer = 101;
constexpr UINT kHomeDelayMs = 200;
constexpr UINT_PTR kSessionTimer = 103;
constexpr UINT kSessionDelayMs = 1000;
// Reserved up front, so m_tabs does not reallocate while the tab count stays below this.
constexpr size_t kReservedTabs = 1000;
// A page that keeps opening pop-ups keeps only its latest ones waiting.
constexpr size_t kMaxBlockedPopups = 20;

std::string Ansi(const std::u16string& text) { return WideToAnsi(text); }

// GetKeyState sets the high bit while a key is down, and VK_MENU is Alt. The result is compared
// exactly against the table's modifiers. Ctrl and Shift held together gives 3.
unsigned ModifiersDown() {
    unsigned modifiers = kNoModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000) modifiers |= kCtrl;
    if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= kShift;
    if (GetKeyState(VK_MENU) & 0x8000) modifiers |= kAlt;
    return modifiers;
}

// An empty data directory gives an empty path, and m_memory receives it as it is.
std::u16string SessionPath(const std::u16string& dataDir) {
    return dataDir.empty() ? std::u16string() : dataDir + u"session.json";
}

}  // namespace

// The session memory and the promotion template come from the settings before the skin is loaded.
// No skin control is looked up until BindControls.
CClientUI::CClientUI(CPaintManagerUI& pm, const BrowserSettings& settings)
    : m_pm(pm),
      m_settings(settings),
      m_memory(SessionPath(settings.dataDir)),
      m_promotion(PromotionTemplate(settings.promotionTemplate)) {
    m_tabs.reserve(kReservedTabs);
    CDialogBuilder builder;
    // This object is passed to the builder as its callback; CreateControl answers nullptr for
    // every tag. The built tree is added as a child only when creation succeeds.
    if (CControlUI* content = builder.Create(u"client_ui.xml", u"", this, &m_pm)) Add(content);
}

CClientUI::~CClientUI() = default;

CControlUI* CClientUI::CreateControl(const std::u16string&) { return nullptr; }

// A new size changes the width the strip has, so tab widths are recomputed after the base layout.
void CClientUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CContainerUI::SetPos(rc, bNeedInvalidate);
    ApplyTabWidth();
}

void CClientUI::BindControls(std::shared_ptr<CHistoryThread> history) {
    m_history = std::move(history);
    m_pBtnGoBack = m_pm.FindControl(u"btn_navbar_goback");
    m_pBtnGoForward = m_pm.FindControl(u"btn_navbar_goforward");
    m_pBtnPopups = m_pm.FindControl(u"btn_navbar_popups");
    m_zoom = std::make_unique<CPageZoom>(m_settings.dataDir, m_pm.FindControl(u"btn_navbar_zoom"));
    m_pBtnRestore = m_pm.FindControl(u"btn_navbar_restore");
    m_findBar = std::make_unique<CFindBar>(m_pm);
    m_pEditUrl = static_cast<CEditUI*>(m_pm.FindControl(u"edit_navbar_url_addr"));
    m_pEditSearch = static_cast<CEditUI*>(m_pm.FindControl(u"edit_navbar_search"));
    m_pContainerTop = static_cast<CContainerUI*>(m_pm.FindControl(u"container_top"));
    m_pContainerNav = static_cast<CContainerUI*>(m_pm.FindControl(u"container_nav"));
    m_pContainerTabs = static_cast<CContainerUI*>(m_pm.FindControl(u"container_tabs"));
    m_pContainerWeb = static_cast<CContainerUI*>(m_pm.FindControl(u"container_web"));
    // Item pages reach their view through the browser id. The lambda gives nullptr once no tab has
    // that id. The hooks record a found item in the history when a history thread was bound, and
    // refresh the promotion area for the current item.
    m_itemPages = std::make_unique<CItemPageController>(
        m_pm.GetPaintWindow(),
        ItemPagePlacement{m_settings.imageBase, m_settings.itemPageAnchorWaitMs},
        [this](int browserId) -> CCefWebkitUI* {
            TabInfo* tab = TabByBrowserId(browserId);
            return tab ? tab->webkit : nullptr;
        },
        ItemPageHooks{[this](const HistoryRow& item) {
                          if (m_history) m_history->Add(item);
                      },
                      [this](int) { m_promotion.Show(CurrentItem()); }});
    // List pages share the history thread. Their open hook inserts a selected tab right after the
    // current one, or appends one when no tab is current. Their copy hook puts the row's promotion
    // text on the clipboard.
    m_listPages = std::make_unique<CListPageController>(
        m_pm.GetPaintWindow(), m_history, m_settings.listCacheMinutes, m_settings.listBadges,
        [this](int browserId) -> CCefWebkitUI* {
            TabInfo* tab = TabByBrowserId(browserId);
            return tab ? tab->webkit : nullptr;
        },
        ListPageHooks{[this](const std::u16string& url) {
                          const int current = IndexOfKey(m_currentKey);
                          NewTab(current < 0 ? -1 : current + 1, true, url);
                      },
                      [this](const HistoryRow& item) { m_promotion.Copy(&item); }});
    m_listSwitch = std::make_unique<CListBadgesSwitch>(*m_listPages, m_settings.configPath);
    m_listSwitch->Bind(m_pm);
    m_promotion.Bind(m_pm);
    // The first tab is not opened here but 200 ms later, from the message loop, in the kHomeTimer
    // branch of HandleMessage.
    SetTimer(m_pm.GetPaintWindow(), kHomeTimer, kHomeDelayMs);
}

// Tick count, a random 0 to 998, URL length and tab count, joined by underscores, e.g.
// "123456_42_19_3". The key ties a TabInfo to its button and its view.
std::u16string CClientUI::NewKey(const std::u16string& url) const {
    return FormatText(u"%ld_%d_%d_%d", static_cast<long>(GetTickCount()), std::rand() % 999,
                      static_cast<int>(url.size()), TabCount());
}

// An index in [0, TabCount()) inserts the tab there; any other value, such as -1, appends it. A
// non-empty history is handed to the browser once it exists.
void CClientUI::NewTab(int index, bool select, const std::u16string& requestedUrl,
                       const std::string& history) {
    if (!m_pContainerTabs || !m_pContainerWeb) return;
    // An empty URL falls back to m_blankUrl, which also becomes the first caption and title.
    const std::u16string url = requestedUrl.empty() ? m_blankUrl : requestedUrl;
    TabInfo info;
    info.key = NewKey(url);
    info.url = url;
    info.pageTitle = url;
    info.pendingHistory = history;
    DiagPrint("%s%s  url:%s\n", Ansi(u"新页面 key：").c_str(), Ansi(info.key).c_str(),
              Ansi(url).c_str());

    // The view fills the client area below the top bar and the navigation bar.
    RECT view = GetPos();
    if (m_pContainerTop) view.top += m_pContainerTop->GetHeight();
    if (m_pContainerNav) view.top += m_pContainerNav->GetHeight();

    info.tab = new CTabUI;
    // A tab that reopens its history loads nothing until its browser has that history.
    info.webkit = new CCefWebkitUI(m_pm.GetPaintWindow(), history.empty() ? url : u"", view.left,
                                   view.top, view.right, view.bottom);
    // The same insert flag chooses the place in both containers and in m_tabs, which keeps the
    // three in the same order.
    const bool insert = index >= 0 && index < TabCount();
    if (insert) {
        m_pContainerTabs->AddAt(info.tab, index);
        m_pContainerWeb->AddAt(info.webkit, index);
    } else {
        // Before "btn_new_tab", which stays last.
        m_pContainerTabs->AddAt(info.tab, TabCount());
        m_pContainerWeb->Add(info.webkit);
    }
    // The key goes into the button and the view as user data. Notify reads it back from the sender
    // to find the tab.
    info.tab->SetKey(info.key);
    // All tab options share one group, so selecting one deselects the others.
    if (COptionUI* option = info.tab->GetOption()) option->SetGroup(u"web_tabs");
    info.tab->SetCaption(url);
    info.webkit->SetUserData(info.key);
    if (select) {
        info.webkit->SetFocus();
    } else {
        // Behind the current page until it is selected.
        info.webkit->SetVisible(false);
    }

    // Copied before info is moved into m_tabs.
    const std::u16string key = info.key;
    if (insert) {
        m_tabs.insert(m_tabs.begin() + index, std::move(info));
    } else {
        m_tabs.push_back(std::move(info));
    }
    // Widths first, then the session mark, then the selection. SelectTab finds the tab by key, so
    // it must already be in m_tabs.
    ApplyTabWidth();
    SessionChanged();
    if (select) SelectTab(key);
}

void CClientUI::SelectTab(const std::u16string& key) {
    // Selecting the current tab again does nothing. A new selection resets the background counter,
    // so the next background link opens right after this tab.
    if (key.empty() || key == m_currentKey) return;
    m_currentKey = key;
    m_openedBehind = 0;
    if (m_findBar) m_findBar->Close();
    ApplyTabWidth();
    // Every view is hidden first. Below, only the chosen one is shown again and focused.
    for (TabInfo& tab : m_tabs) {
        tab.selected = false;
        tab.webkit->SetVisible(false);
    }
    const int index = IndexOfKey(key);
    if (index < 0) return;
    TabInfo& tab = m_tabs[index];
    DiagPrint("%s%s id:%d url:%s\n", Ansi(u"切换页面 key：").c_str(), Ansi(key).c_str(),
              tab.webkit->GetBrowserId(), Ansi(tab.url).c_str());
    tab.selected = true;
    COptionUI* option = tab.tab->GetOption();
    // Guarded so an option that is already selected is not set again.
    if (option && !option->IsSelected()) option->SetAttribute(u"selected", u"true");
    // Posted, not done now: the window title is updated when WM_UPDATE_TITLE is handled.
    PostUpdateTitle();
    if (m_pEditUrl) m_pEditUrl->SetText(tab.url);
    SyncNavigationButtons(tab);
    SyncPopupSign(tab);
    SyncZoomSign();
    m_promotion.Show(CurrentItem());
    tab.webkit->SetVisible(true);
    tab.webkit->SetFocus();
    SessionChanged();
}

bool CClientUI::CloseTab(const std::u16string& closing) {
    // A copy: the text given may live in the tab (or its button) that goes here.
    const std::u16string key = closing;
    const int index = IndexOfKey(key);
    if (index < 0) return false;
    TabInfo& tab = m_tabs[index];
    DiagPrint("%s%s id:%d url:%s\n", Ansi(u"关闭页面 key：").c_str(), Ansi(key).c_str(),
              tab.webkit->GetBrowserId(), Ansi(tab.url).c_str());
    // The helpers stop working on this browser before it closes.
    if (m_itemPages) m_itemPages->Forget(tab.webkit->GetBrowserId());
    if (m_listPages) m_listPages->Stop(tab.webkit->GetBrowserId());
    // Remembered with its place and saved history before the view goes, so ReopenClosedTab can put
    // it back at that index.
    m_memory.RememberClosed(SavedTab{tab.url, tab.pageTitle, tab.webkit->SaveHistory()}, index);
    tab.webkit->SetVisible(false);
    tab.webkit->CloseBrowser();
    m_pContainerTabs->Remove(tab.tab);
    m_pContainerWeb->Remove(tab.webkit);
    // After the erase, tab refers to no element. Only key and index are used below.
    m_tabs.erase(m_tabs.begin() + index);

    // Closing the current tab selects its left neighbour, or the new first tab when the first was
    // closed. Closing the only tab opens a blank one, so the window always keeps a tab.
    if (key == m_currentKey) {
        if (m_tabs.empty()) {
            NewTab(-1, true, m_blankUrl);
        } else {
            SelectTab(m_tabs[index > 0 ? index - 1 : 0].key);
        }
    } else {
        // NewTab and SelectTab already re-apply the widths; only a tab closed in the background
        // needs it here.
        ApplyTabWidth();
    }
    SessionChanged();
    return true;
}

void CClientUI::CloseAll() {
    // What is open now is what the next start offers to reopen.
    m_memory.SaveClosed(Snapshot());
    // The views must still exist while their browsers are asked to close.
    for (TabInfo& tab : m_tabs) {
        // The helpers are stopped per browser, as in CloseTab, before each browser is told to
        // close.
        if (m_itemPages) m_itemPages->Forget(tab.webkit->GetBrowserId());
        if (m_listPages) m_listPages->Stop(tab.webkit->GetBrowserId());
        tab.webkit->CloseBrowser();
    }
    // The containers are emptied before m_tabs is cleared. No tab is remembered as closed here,
    // because the whole set was saved above.
    if (m_pContainerTabs) m_pContainerTabs->RemoveAll();
    if (m_pContainerWeb) m_pContainerWeb->RemoveAll();
    m_tabs.clear();
}

TabInfo* CClientUI::CurrentTab() {
    // nullptr when no tab has the current key, for example before the first tab.
    const int index = IndexOfKey(m_currentKey);
    return index < 0 ? nullptr : &m_tabs[index];
}

// Linear scan over the tabs. A browser id that no tab has gives nullptr.
TabInfo* CClientUI::TabByBrowserId(int browserId) {
    for (TabInfo& tab : m_tabs) {
        if (tab.webkit->GetBrowserId() == browserId) return &tab;
    }
    return nullptr;
}

// Linear scan. -1 when absent; each caller checks for it before indexing.
int CClientUI::IndexOfKey(const std::u16string& key) const {
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

int CClientUI::TabWidth() const {
    // Without the strip, the width is computed from zero width, inset, padding and count.
    if (!m_pContainerTabs) return ::TabWidth(0, 0, 0, 0);
    return ::TabWidth(m_pContainerTabs->GetWidth(), m_pContainerTabs->GetInset().left,
                      m_pContainerTabs->GetChildPadding(), TabCount());
}

void CClientUI::ApplyTabWidth() {
    const int width = TabWidth();
    for (TabInfo& tab : m_tabs) {
        // Only a change: a new width lays the strip out again, which comes back here.
        if (tab.tab->GetFixedWidth() != width) tab.tab->SetFixedWidth(width);
    }
}

// The find bar sees notifications first and may consume them.
void CClientUI::Notify(TNotifyUI& msg) {
    if (m_findBar && m_findBar->Notify(msg)) return;
    // Tab buttons carry their key as user data. A close click, a middle click or an option
    // selection acts on that key.
    const std::u16string& name = msg.pSender ? msg.pSender->GetName() : std::u16string();
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        if (const std::optional<CommandCall> call = CommandForButton(name)) {
            RunCommand(*call);
        } else if (name == u"tab_sub_btn_close") {
            CloseTab(msg.pSender->GetUserData());
        }
    } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && name == u"tab_sub_option") {
        SelectTab(msg.pSender->GetUserData());
    } else if (msg.sType == DUI_MSGTYPE_MIDDLECLICK &&
               (name == u"tab_sub_option" || name == u"tab_sub_btn_close")) {
        CloseTab(msg.pSender->GetUserData());
    }
}

// Returns whether the command was taken. HandleKey stores this in bHandled, so a key whose command
// declines is not marked handled. CloseTab declines with no current tab, StopLoading when nothing
// is to close or stop, and a value outside the switch also declines.
bool CClientUI::RunCommand(const CommandCall& call) {
    TabInfo* current = CurrentTab();
    switch (call.command) {
        case BrowserCommand::NewTab:
            NewTab(-1, true, m_blankUrl);
            // What the user types next replaces "about:blank" instead of following it.
            FocusAddressBox();
            return true;
        case BrowserCommand::CloseTab:
            return current && CloseTab(current->key);
        case BrowserCommand::ReopenClosedTab:
            ReopenClosedTab();
            return true;
        case BrowserCommand::NextTab:
            SelectNeighbour(1);
            return true;
        case BrowserCommand::PreviousTab:
            SelectNeighbour(-1);
            return true;
        case BrowserCommand::SelectTab:
            // The argument is 0 to 7 from the table. A place beyond the open tabs is ignored.
            if (call.argument < TabCount()) SelectTab(m_tabs[call.argument].key);
            return true;
        case BrowserCommand::LastTab:
            if (!m_tabs.empty()) SelectTab(m_tabs.back().key);
            return true;
        case BrowserCommand::FocusAddress:
            FocusAddressBox();
            return true;
        case BrowserCommand::Reload:
            if (current) {
                current->webkit->Reload();
                current->webkit->SetFocus();
            }
            return true;
        case BrowserCommand::ReloadIgnoringCache:
            if (current) current->webkit->ReloadIgnoreCache();
            return true;
        case BrowserCommand::Back:
            if (current) {
                if (current->canGoBack) current->webkit->GoBack();
                current->webkit->SetFocus();
            }
            return true;
        case BrowserCommand::Forward:
            if (current) {
                if (current->canGoForward) current->webkit->GoForward();
                current->webkit->SetFocus();
            }
            return true;
        case BrowserCommand::StopLoading:
            // Esc closes the find bar first; otherwise it is the page's own unless it loads.
            if (m_findBar && m_findBar->IsOpen()) {
                m_findBar->Close();
                return true;
            }
            if (!current || !current->loading) return false;
            current->webkit->StopLoad();
            return true;
        case BrowserCommand::Find:
            if (current && m_findBar) m_findBar->Open(current->webkit);
            return true;
        case BrowserCommand::ZoomIn:
            StepZoom(1);
            return true;
        case BrowserCommand::ZoomOut:
            StepZoom(-1);
            return true;
        case BrowserCommand::ZoomReset:
            if (current && m_zoom) m_zoom->Reset(*current, m_tabs);
            return true;
        case BrowserCommand::FullScreen:
            // Sent synchronously. The paint window's own handler deals with full screen and the
            // history window.
            SendMessage(m_pm.GetPaintWindow(), WM_TOGGLE_FULL_SCREEN, 0, 0);
            return true;
        case BrowserCommand::DevTools:
            if (current) current->webkit->ShowDevTools();
            return true;
        case BrowserCommand::Home:
            NewTab(-1, true, m_settings.home);
            return true;
        case BrowserCommand::ProductSearch:
            SearchTypedText();
            return true;
        case BrowserCommand::ItemButtons:
            if (current && m_itemPages) {
                m_itemPages->LookUp(current->webkit->GetBrowserId(), current->url);
            }
            return true;
        case BrowserCommand::Downloads:
            ShowDownloadWindow();
            return true;
        case BrowserCommand::OpenBlockedPopups:
            OpenBlockedPopups();
            return true;
        case BrowserCommand::CopyPromotionText:
            m_promotion.Copy(CurrentItem());
            return true;
        case BrowserCommand::History:
            SendMessage(m_pm.GetPaintWindow(), WM_SHOW_HISTORY, 0, 0);
            return true;
        case BrowserCommand::ListBadges:
            if (m_listSwitch) m_listSwitch->Toggle(m_tabs);
            return true;
    }
    return false;
}

void CClientUI::SelectNeighbour(int offset) {
    if (m_tabs.empty()) return;
    const int count = TabCount();
    const int index = std::max(IndexOfKey(m_currentKey), 0);
    // Wraps both ways. With 3 tabs, index 0 and offset -1, ((0 - 1) % 3 + 3) % 3 = 2 selects the
    // last tab. With no current tab, the index counts as 0.
    SelectTab(m_tabs[((index + offset) % count + count) % count].key);
}

void CClientUI::FocusAddressBox() {
    if (!m_pEditUrl) return;
    m_pEditUrl->SetFocus();
    // The whole address is selected, so typing replaces it.
    m_pEditUrl->SetSelAll();
}

LRESULT CClientUI::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    switch (uMsg) {
        case WM_TIMER:
            // The home tab opens first. A session that TakeSessionToReopen hands back is then
            // reopened after it. The restore button shows when the memory still holds a last
            // session.
            if (wParam == kHomeTimer) {
                KillTimer(m_pm.GetPaintWindow(), kHomeTimer);
                NewTab(-1, true, m_settings.home);
                // After a crash or a kill the tabs of that run come back; after a normal end
                // they are offered.
                if (const std::optional<TabSession> cut = m_memory.TakeSessionToReopen()) {
                    Reopen(*cut);
                }
                if (m_pBtnRestore) m_pBtnRestore->SetVisible(m_memory.HasLastSession());
            } else if (wParam == kSessionTimer) {
                KillTimer(m_pm.GetPaintWindow(), kSessionTimer);
                // Cleared before saving, so the next change after this starts a new timer.
                m_sessionChanged = false;
                m_memory.Save(Snapshot());
            } else if (!m_listPages || !m_listPages->OnTimer(wParam)) {
                m_promotion.OnTimer(wParam);
            }
            break;
        case WM_SIZE:
            // Maximized shrinks the top bar to 30 and drops the strip's padding. Restored sets 40
            // and a 7 left and top padding. Other size types change nothing.
            if (wParam == SIZE_MAXIMIZED) {
                if (m_pContainerTop) m_pContainerTop->SetFixedHeight(30);
                if (m_pContainerTabs) m_pContainerTabs->SetPadding(RECT{0, 0, 0, 0});
            } else if (wParam == SIZE_RESTORED) {
                if (m_pContainerTop) m_pContainerTop->SetFixedHeight(40);
                if (m_pContainerTabs) m_pContainerTabs->SetPadding(RECT{7, 7, 0, 0});
            }
            break;
        case WM_BROWSER_FIND_RESULT: {
            auto result = TakePayload<FindResult>(lParam);
            if (result && m_findBar) m_findBar->ShowResult(static_cast<int>(wParam), *result);
            bHandled = true;
            break;
        }
        case WM_BROWSER_ZOOM_WHEEL: {
            const TabInfo* current = CurrentTab();
            // Only a wheel zoom from the current tab's browser steps the zoom. lParam carries the
            // number of steps and their sign.
            if (current && current->webkit->GetBrowserId() == static_cast<int>(wParam)) {
                StepZoom(static_cast<int>(lParam));
            }
            bHandled = true;
            break;
        }
        case WM_MOUSEWHEEL: {
            // The page under the cursor has scrolled itself already; a wheel that reaches the
            // window over the web area is one the page did not want, and must not scroll it
            // a second time.
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pContainerWeb && ScreenToClient(m_pm.GetPaintWindow(), &pt)) {
                const RECT& web = m_pContainerWeb->GetPos();
                if (pt.x >= web.left && pt.x < web.right && pt.y >= web.top && pt.y < web.bottom)
                    bHandled = true;
            }
            break;
        }
        case WM_BROWSER_LOAD_START:
        case WM_BROWSER_LOAD_END:
        case WM_BROWSER_LOADING_STATE:
        case WM_BROWSER_OPEN_NEW_TAB:
        case WM_BROWSER_ADDRESS_CHANGE:
        case WM_BROWSER_TITLE_CHANGE:
        case WM_BROWSER_CREATED:
        case WM_BROWSER_DOWNLOAD:
        case WM_BROWSER_POPUP_BLOCKED:
        case WM_BROWSER_MENU_COMMAND:
        case WM_BROWSER_PAGE_MESSAGE:
            OnEngineMessage(uMsg, wParam, lParam);
            break;
        default:
            if (m_itemPages && m_itemPages->HandleMessage(uMsg, wParam, lParam)) bHandled = true;
            break;
    }
    return 0;
}

void CClientUI::OnEngineMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // wParam carries the browser id for these messages. For WM_BROWSER_OPEN_NEW_TAB it is compared
    // with kOpenInBackground instead.
    const int browserId = static_cast<int>(wParam);
    switch (uMsg) {
        case WM_BROWSER_LOAD_START: {
            // The URL payload is taken here even though this message does not use it.
            TakePayload<CefString>(lParam);
            // The page an item lookup was made for is going; its answer must not land in the
            // next one. A reload asks again at its load end.
            if (m_itemPages) m_itemPages->Forget(browserId);
            if (m_listPages) m_listPages->Stop(browserId);
            // The pop-ups a page blocked go with it.
            TabInfo* tab = TabByBrowserId(browserId);
            if (tab && !tab->blockedPopups.empty()) {
                tab->blockedPopups.clear();
                if (tab->key == m_currentKey) SyncPopupSign(*tab);
            }
            break;
        }
        case WM_BROWSER_LOAD_END: {
            auto url = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (!tab || !url) break;
            // Load end records the final URL. It then starts the item lookup and the list badges,
            // and applies the remembered zoom for that URL.
            tab->url = *url;
            if (m_itemPages) m_itemPages->LookUp(browserId, *url);
            if (m_listPages) m_listPages->Start(browserId, *url);
            if (m_zoom) m_zoom->Apply(*tab);
            SessionChanged();
            break;
        }
        case WM_BROWSER_LOADING_STATE: {
            auto state = TakePayload<BrowserLoadingState>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (tab && state) OnLoadingState(*tab, *state);
            break;
        }
        case WM_BROWSER_OPEN_NEW_TAB: {
            auto url = TakePayload<CefString>(lParam);
            if (!url) break;
            const int current = IndexOfKey(m_currentKey);
            // m_openedBehind counts background tabs since the last selection. Three background
            // links from tab 2 land at 3, 4 and 5.
            if (wParam == kOpenInBackground) {
                // Behind the current tab, each after the one opened before it.
                NewTab(current < 0 ? -1 : current + 1 + m_openedBehind, false, *url);
                ++m_openedBehind;
            } else {
                NewTab(current < 0 ? -1 : current + 1, true, *url);
            }
            break;
        }
        case WM_BROWSER_CREATED: {
            TabInfo* tab = TabByBrowserId(browserId);
            // The history of a reopened tab is applied only once its browser exists. NewTab gave
            // that view an empty URL, so nothing loaded before this.
            if (tab && !tab->pendingHistory.empty()) {
                tab->webkit->RestoreHistory(tab->pendingHistory);
                tab->pendingHistory.clear();
            }
            break;
        }
        case WM_BROWSER_ADDRESS_CHANGE: {
            auto url = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (!tab || !url) break;
            tab->url = *url;
            // The address box follows only the current tab, and its text is not set again when it
            // is already equal.
            if (tab->key == m_currentKey && m_pEditUrl && m_pEditUrl->GetText() != *url)
                m_pEditUrl->SetText(*url);
            if (m_zoom) m_zoom->Apply(*tab);
            if (tab->key == m_currentKey) SyncZoomSign();
            break;
        }
        case WM_BROWSER_TITLE_CHANGE: {
            auto title = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (!tab || !title) break;
            tab->pageTitle = *title;
            if (tab->key == m_currentKey) PostUpdateTitle();
            // An empty title keeps the caption the tab had, which starts out as its URL.
            if (!title->empty()) tab->tab->SetCaption(*title);
            SessionChanged();
            break;
        }
        case WM_BROWSER_POPUP_BLOCKED: {
            auto url = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (tab && url) OnPopupBlocked(*tab, std::move(*url));
            break;
        }
        case WM_BROWSER_DOWNLOAD:
            if (auto request = TakePayload<DownloadRequest>(lParam)) {
                HandOverDownload(std::move(*request));
            }
            break;
        case WM_BROWSER_MENU_COMMAND:
            // lParam carries the menu id here. The item copied is the one of the page the menu
            // came from, which need not be the current tab.
            if (lParam == MENU_ID_COPY_PROMOTION_TEXT && m_itemPages)
                m_promotion.Copy(m_itemPages->PageItem(browserId));
            break;
        case WM_BROWSER_PAGE_MESSAGE:
            if (auto message = TakePayload<PageMessage>(lParam); message && m_listPages)
                m_listPages->OnPageMessage(browserId, *message);
            break;
        default:
            break;
    }
}

void CClientUI::OnLoadingState(TabInfo& tab, const BrowserLoadingState& state) {
    tab.loading = state.is_loading;
    tab.canGoBack = state.can_go_back;
    tab.canGoForward = state.can_go_forward;
    // The icon shows "loading" while a load runs. The navigation buttons change only when this is
    // the selected tab.
    tab.tab->SetIconState(tab.loading ? u"loading" : u"");
    if (tab.key == m_currentKey) SyncNavigationButtons(tab);
}

void CClientUI::SyncNavigationButtons(const TabInfo& tab) {
    if (m_pBtnGoBack) m_pBtnGoBack->SetEnabled(tab.canGoBack);
    if (m_pBtnGoForward) m_pBtnGoForward->SetEnabled(tab.canGoForward);
}

void CClientUI::OnPopupBlocked(TabInfo& tab, std::u16string url) {
    LogLine(u"已拦截网页自行打开的弹出窗口：" + url);
    // The oldest is dropped first: with 20 waiting, a 21st removes the earliest one.
    if (tab.blockedPopups.size() >= kMaxBlockedPopups) {
        tab.blockedPopups.erase(tab.blockedPopups.begin());
    }
    tab.blockedPopups.push_back(std::move(url));
    if (tab.key == m_currentKey) SyncPopupSign(tab);
}

void CClientUI::SyncPopupSign(const TabInfo& tab) {
    if (!m_pBtnPopups) return;
    const bool blocked = !tab.blockedPopups.empty();
    if (blocked) {
        m_pBtnPopups->SetText(
            FormatText(u"已拦截%d个弹窗", static_cast<int>(tab.blockedPopups.size())));
    }
    // When hidden, the text is left as it was. Visibility is only set when it differs.
    if (m_pBtnPopups->IsVisible() != blocked) m_pBtnPopups->SetVisible(blocked);
}

void CClientUI::OpenBlockedPopups() {
    TabInfo* current = CurrentTab();
    if (!current) return;
    // Moved out and then cleared, because a moved-from vector's contents are unspecified.
    const std::vector<std::u16string> popups = std::move(current->blockedPopups);
    current->blockedPopups.clear();
    SyncPopupSign(*current);
    // Each after the one before, as pop-ups the user opened; the last one is shown.
    int index = IndexOfKey(m_currentKey);
    for (const std::u16string& url : popups) {
        NewTab(++index, false, url);
    }
    if (!popups.empty()) SelectTab(m_tabs[index].key);
}

void CClientUI::PostUpdateTitle() { PostMessage(m_pm.GetPaintWindow(), WM_UPDATE_TITLE, 0, 0); }

LRESULT CClientUI::HandleKey(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
    if (uMsg != WM_KEYDOWN) return 0;
    // Tab in a page is the page's own (no command takes Tab without Ctrl): it reaches the page
    // untouched, and the skin's focus stays where it is.
    const unsigned modifiers = ModifiersDown();
    // Enter is routed by focus. In the address box it navigates and in the search box it searches;
    // both leave the key unhandled. In the find bar it searches again, backwards with Shift.
    if (wParam == VK_RETURN) {
        CControlUI* focus = m_pm.GetFocus();
        if (focus && focus == m_pEditUrl) {
            NavigateTypedAddress();
        } else if (focus && focus == m_pEditSearch) {
            SearchTypedText();
        } else if (m_findBar && m_findBar->HasFocus()) {
            m_findBar->FindAgain(!(modifiers & kShift));
            bHandled = true;
        }
        return 0;
    }
    // bHandled follows RunCommand, so a declined command's key still counts as unhandled.
    if (const std::optional<CommandCall> call =
            CommandForKey(static_cast<unsigned>(wParam), modifiers)) {
        bHandled = RunCommand(*call);
    }
    return 0;
}

int CClientUI::CurrentZoom() const {
    const int index = IndexOfKey(m_currentKey);
    // 100 when no tab is current.
    return index < 0 ? 100 : CPageZoom::PercentOf(m_tabs[index]);
}

void CClientUI::StepZoom(int steps) {
    TabInfo* current = CurrentTab();
    if (current && m_zoom) m_zoom->Step(*current, m_tabs, steps);
}

void CClientUI::SyncZoomSign() {
    if (m_zoom) m_zoom->SyncSign(CurrentTab());
}

TabSession CClientUI::Snapshot() const {
    TabSession session;
    for (const TabInfo& tab : m_tabs) {
        // A tab whose history is not there yet keeps the one it reopens with.
        std::string history = tab.webkit->SaveHistory();
        if (history.empty()) history = tab.pendingHistory;
        session.tabs.push_back(SavedTab{tab.url, tab.pageTitle, std::move(history)});
    }
    // With no current tab, the snapshot names tab 0 as current.
    session.current = std::max(IndexOfKey(m_currentKey), 0);
    return session;
}

void CClientUI::SessionChanged() {
    // One pending timer at a time, so several changes within a second lead to a single save.
    if (m_sessionChanged) return;
    m_sessionChanged = true;
    SetTimer(m_pm.GetPaintWindow(), kSessionTimer, kSessionDelayMs);
}

void CClientUI::Reopen(const TabSession& session) {
    // Saved tabs open after the current one, in their saved order. The one saved as current is
    // selected at the end. With tab 0 current and three saved tabs whose current is 1, they open
    // at 1, 2 and 3, and tab 2 is selected.
    int index = IndexOfKey(m_currentKey);
    int select = -1;
    for (size_t i = 0; i < session.tabs.size(); ++i) {
        const SavedTab& saved = session.tabs[i];
        NewTab(++index, false, saved.url, saved.history);
        // NewTab captioned the tab with its URL. The saved title replaces it until the page sends
        // its own.
        m_tabs[index].pageTitle = saved.title;
        if (!saved.title.empty()) m_tabs[index].tab->SetCaption(saved.title);
        if (static_cast<int>(i) == session.current) select = index;
    }
    if (select >= 0) SelectTab(m_tabs[select].key);
}

void CClientUI::ReopenClosedTab() {
    // Closed tabs come back first, clamped to the end of the strip. Only when none remains is the
    // last session reopened and the restore button hidden.
    if (std::optional<std::pair<SavedTab, int>> closed = m_memory.TakeLastClosed()) {
        const int index = std::min(closed->second, TabCount());
        NewTab(index, true, closed->first.url, closed->first.history);
        return;
    }
    if (std::optional<TabSession> last = m_memory.TakeLastSession()) Reopen(*last);
    if (m_pBtnRestore) m_pBtnRestore->SetVisible(false);
}

void CClientUI::NavigateTypedAddress() {
    if (!m_pEditUrl) return;
    // The typed text loads into the current tab. With no current tab, it opens in a new one.
    const std::u16string target = AddressBoxTarget(m_pEditUrl->GetText());
    if (TabInfo* current = CurrentTab()) {
        current->webkit->LoadURL(target);
        current->webkit->SetFocus();
    } else {
        NewTab(-1, true, target);
    }
}

void CClientUI::SearchTypedText() {
    // A search always opens a new selected tab, also for empty text, and also when the search box
    // is missing.
    NewTab(-1, true, ProductSearchUrl(m_pEditSearch ? m_pEditSearch->GetText() : u""));
}

void CClientUI::HandOverDownload(DownloadRequest request) {
    // Nothing happens when no download window exists.
    if (g_pDownloadWnd) g_pDownloadWnd->AddDownload(std::move(request));
}

void CClientUI::ShowDownloadWindow() {
    if (g_pDownloadWnd) g_pDownloadWnd->ShowDownloadWindow();
}

const HistoryRow* CClientUI::CurrentItem() {
    TabInfo* current = CurrentTab();
    // nullptr when no tab is current or when the item pages are not set up. Show and Copy receive
    // that pointer as it is.
    return current && m_itemPages ? m_itemPages->PageItem(current->webkit->GetBrowserId())
                                  : nullptr;
}
