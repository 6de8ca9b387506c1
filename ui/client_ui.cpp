#include "ui/client_ui.h"

#include <cstdlib>

#include "dui/builder/dialog_builder.h"
#include "dui/controls/edit_ui.h"
#include "dui/controls/option_ui.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/core/window_api.h"
#include "engine/cef_webkit_ui.h"
#include "platform/clock.h"
#include "platform/diag.h"
#include "service/text_utils.h"
#include "ui/address_input.h"
#include "ui/download_wnd.h"
#include "ui/promotion_text.h"
#include "ui/tab_ui.h"
#include "ui/tab_width.h"
#include "ui/ui_messages.h"

namespace {

constexpr UINT_PTR kHomeTimer = 101;
constexpr UINT kHomeDelayMs = 200;
constexpr size_t kReservedTabs = 1000;

std::string Ansi(const std::u16string& text) { return WideToAnsi(text); }

}  // namespace

CClientUI::CClientUI(CPaintManagerUI& pm, const BrowserSettings& settings)
    : m_pm(pm), m_settings(settings), m_promotion(PromotionTemplate(settings.promotionTemplate)) {
    m_tabs.reserve(kReservedTabs);
    CDialogBuilder builder;
    if (CControlUI* content = builder.Create(u"client_ui.xml", u"", this, &m_pm)) Add(content);
}

CClientUI::~CClientUI() = default;

CControlUI* CClientUI::CreateControl(const std::u16string&) { return nullptr; }

void CClientUI::SetPos(RECT rc, bool bNeedInvalidate) {
    CContainerUI::SetPos(rc, bNeedInvalidate);
    ApplyTabWidth();
}

void CClientUI::BindControls(std::shared_ptr<CHistoryThread> history) {
    m_history = std::move(history);
    m_pBtnGoBack = m_pm.FindControl(u"btn_navbar_goback");
    m_pBtnGoForward = m_pm.FindControl(u"btn_navbar_goforward");
    m_pEditUrl = static_cast<CEditUI*>(m_pm.FindControl(u"edit_navbar_url_addr"));
    m_pEditSearch = static_cast<CEditUI*>(m_pm.FindControl(u"edit_navbar_search"));
    m_pContainerTop = static_cast<CContainerUI*>(m_pm.FindControl(u"container_top"));
    m_pContainerNav = static_cast<CContainerUI*>(m_pm.FindControl(u"container_nav"));
    m_pContainerTabs = static_cast<CContainerUI*>(m_pm.FindControl(u"container_tabs"));
    m_pContainerWeb = static_cast<CContainerUI*>(m_pm.FindControl(u"container_web"));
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
    m_promotion.Bind(m_pm);
    SetTimer(m_pm.GetPaintWindow(), kHomeTimer, kHomeDelayMs);
}

std::u16string CClientUI::NewKey(const std::u16string& url) const {
    return FormatText(u"%ld_%d_%d_%d", static_cast<long>(GetTickCount()), std::rand() % 999,
                      static_cast<int>(url.size()), TabCount());
}

void CClientUI::NewTab(int index, bool select, const std::u16string& requestedUrl) {
    if (!m_pContainerTabs || !m_pContainerWeb) return;
    const std::u16string url = requestedUrl.empty() ? m_blankUrl : requestedUrl;
    TabInfo info;
    info.key = NewKey(url);
    info.url = url;
    info.pageTitle = url;
    DiagPrint("%s%s  url:%s\n", Ansi(u"新页面 key：").c_str(), Ansi(info.key).c_str(),
              Ansi(url).c_str());

    RECT view = GetPos();
    if (m_pContainerTop) view.top += m_pContainerTop->GetHeight();
    if (m_pContainerNav) view.top += m_pContainerNav->GetHeight();

    info.tab = new CTabUI;
    info.webkit =
        new CCefWebkitUI(m_pm.GetPaintWindow(), url, view.left, view.top, view.right, view.bottom);
    const bool insert = index >= 0 && index < TabCount();
    if (insert) {
        m_pContainerTabs->AddAt(info.tab, index);
        m_pContainerWeb->AddAt(info.webkit, index);
    } else {
        // Before "btn_new_tab", which stays last.
        m_pContainerTabs->AddAt(info.tab, TabCount());
        m_pContainerWeb->Add(info.webkit);
    }
    info.tab->SetKey(info.key);
    if (COptionUI* option = info.tab->GetOption()) option->SetGroup(u"web_tabs");
    info.tab->SetCaption(url);
    info.webkit->SetUserData(info.key);
    info.webkit->SetFocus();

    const std::u16string key = info.key;
    if (insert) {
        m_tabs.insert(m_tabs.begin() + index, std::move(info));
    } else {
        m_tabs.push_back(std::move(info));
    }
    ApplyTabWidth();
    if (select) SelectTab(key);
}

void CClientUI::SelectTab(const std::u16string& key) {
    if (key.empty() || key == m_currentKey) return;
    m_currentKey = key;
    ApplyTabWidth();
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
    if (option && !option->IsSelected()) option->SetAttribute(u"selected", u"true");
    PostUpdateTitle();
    if (m_pEditUrl) m_pEditUrl->SetText(tab.url);
    SyncNavigationButtons(tab);
    m_promotion.Show(CurrentItem());
    tab.webkit->SetVisible(true);
    tab.webkit->SetFocus();
}

bool CClientUI::CloseTab(const std::u16string& key) {
    const int index = IndexOfKey(key);
    if (index < 0) return false;
    TabInfo& tab = m_tabs[index];
    DiagPrint("%s%s id:%d url:%s\n", Ansi(u"关闭页面 key：").c_str(), Ansi(key).c_str(),
              tab.webkit->GetBrowserId(), Ansi(tab.url).c_str());
    if (m_itemPages) m_itemPages->Forget(tab.webkit->GetBrowserId());
    tab.webkit->SetVisible(false);
    tab.webkit->CloseBrowser();
    m_pContainerTabs->Remove(tab.tab);
    m_pContainerWeb->Remove(tab.webkit);
    m_tabs.erase(m_tabs.begin() + index);

    if (key == m_currentKey) {
        if (m_tabs.empty()) {
            NewTab(-1, true, m_blankUrl);
        } else {
            SelectTab(m_tabs[index > 0 ? index - 1 : 0].key);
        }
    } else {
        ApplyTabWidth();
    }
    return true;
}

void CClientUI::CloseAll() {
    // The views must still exist while their browsers are asked to close.
    for (TabInfo& tab : m_tabs) {
        if (m_itemPages) m_itemPages->Forget(tab.webkit->GetBrowserId());
        tab.webkit->CloseBrowser();
    }
    if (m_pContainerTabs) m_pContainerTabs->RemoveAll();
    if (m_pContainerWeb) m_pContainerWeb->RemoveAll();
    m_tabs.clear();
}

TabInfo* CClientUI::CurrentTab() {
    const int index = IndexOfKey(m_currentKey);
    return index < 0 ? nullptr : &m_tabs[index];
}

TabInfo* CClientUI::TabByBrowserId(int browserId) {
    for (TabInfo& tab : m_tabs) {
        if (tab.webkit->GetBrowserId() == browserId) return &tab;
    }
    return nullptr;
}

int CClientUI::IndexOfKey(const std::u16string& key) const {
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

int CClientUI::TabWidth() const {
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

void CClientUI::Notify(TNotifyUI& msg) {
    const std::u16string& name = msg.pSender ? msg.pSender->GetName() : std::u16string();
    if (msg.sType == DUI_MSGTYPE_CLICK) {
        TabInfo* current = CurrentTab();
        if (name == u"btn_navbar_goback") {
            if (current) {
                if (current->canGoBack) current->webkit->GoBack();
                current->webkit->SetFocus();
            }
        } else if (name == u"btn_navbar_goforward") {
            if (current) {
                if (current->canGoForward) current->webkit->GoForward();
                current->webkit->SetFocus();
            }
        } else if (name == u"btn_navbar_referer") {
            if (current) {
                current->webkit->Reload();
                current->webkit->SetFocus();
            }
        } else if (name == u"btn_navbar_gohome") {
            NewTab(-1, true, m_settings.home);
        } else if (name == u"btn_navbar_search") {
            SearchTypedText();
        } else if (name == u"btn_navbar_coupon") {
            if (current && m_itemPages)
                m_itemPages->LookUp(current->webkit->GetBrowserId(), current->url);
        } else if (name == u"btn_navbar_download") {
            ShowDownloadWindow();
        } else if (name == u"btn_navbar_copytext") {
            m_promotion.Copy(CurrentItem());
        } else if (name == u"btn_new_tab") {
            NewTab(-1, true, m_blankUrl);
            if (m_pEditUrl) {
                m_pEditUrl->SetFocus();
                // What the user types next replaces "about:blank" instead of following it.
                m_pEditUrl->SetSelAll();
            }
        } else if (name == u"tab_sub_btn_close") {
            CloseTab(msg.pSender->GetUserData());
        }
    } else if (msg.sType == DUI_MSGTYPE_SELECTCHANGED && name == u"tab_sub_option") {
        SelectTab(msg.pSender->GetUserData());
    }
}

LRESULT CClientUI::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    switch (uMsg) {
        case WM_TIMER:
            if (wParam == kHomeTimer) {
                KillTimer(m_pm.GetPaintWindow(), kHomeTimer);
                NewTab(-1, true, m_settings.home);
            } else {
                m_promotion.OnTimer(wParam);
            }
            break;
        case WM_SIZE:
            if (wParam == SIZE_MAXIMIZED) {
                if (m_pContainerTop) m_pContainerTop->SetFixedHeight(30);
                if (m_pContainerTabs) m_pContainerTabs->SetPadding(RECT{0, 0, 0, 0});
            } else if (wParam == SIZE_RESTORED) {
                if (m_pContainerTop) m_pContainerTop->SetFixedHeight(40);
                if (m_pContainerTabs) m_pContainerTabs->SetPadding(RECT{7, 7, 0, 0});
            }
            break;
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
        case WM_BROWSER_MENU_COMMAND:
            OnEngineMessage(uMsg, wParam, lParam);
            break;
        default:
            if (m_itemPages && m_itemPages->HandleMessage(uMsg, wParam, lParam)) bHandled = true;
            break;
    }
    return 0;
}

void CClientUI::OnEngineMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const int browserId = static_cast<int>(wParam);
    switch (uMsg) {
        case WM_BROWSER_LOAD_START:
            TakePayload<CefString>(lParam);
            // The page an item lookup was made for is going; its answer must not land in the
            // next one. A reload asks again at its load end.
            if (m_itemPages) m_itemPages->Forget(browserId);
            break;
        case WM_BROWSER_LOAD_END: {
            auto url = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (!tab || !url) break;
            tab->url = *url;
            if (m_itemPages) m_itemPages->LookUp(browserId, *url);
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
            NewTab(current < 0 ? -1 : current + 1, true, *url);
            break;
        }
        case WM_BROWSER_ADDRESS_CHANGE: {
            auto url = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (!tab || !url) break;
            tab->url = *url;
            if (tab->key == m_currentKey && m_pEditUrl && m_pEditUrl->GetText() != *url)
                m_pEditUrl->SetText(*url);
            break;
        }
        case WM_BROWSER_TITLE_CHANGE: {
            auto title = TakePayload<CefString>(lParam);
            TabInfo* tab = TabByBrowserId(browserId);
            if (!tab || !title) break;
            tab->pageTitle = *title;
            if (tab->key == m_currentKey) PostUpdateTitle();
            if (!title->empty()) tab->tab->SetCaption(*title);
            break;
        }
        case WM_BROWSER_DOWNLOAD: {
            auto name = TakePayload<std::u16string>(wParam);
            auto url = TakePayload<std::u16string>(lParam);
            if (name && url) HandOverDownload(std::move(*url), std::move(*name));
            break;
        }
        case WM_BROWSER_MENU_COMMAND:
            if (lParam == MENU_ID_COPY_PROMOTION_TEXT && m_itemPages)
                m_promotion.Copy(m_itemPages->PageItem(browserId));
            break;
        default:
            break;
    }
}

void CClientUI::OnLoadingState(TabInfo& tab, const BrowserLoadingState& state) {
    tab.loading = state.is_loading;
    tab.canGoBack = state.can_go_back;
    tab.canGoForward = state.can_go_forward;
    tab.tab->SetIconState(tab.loading ? u"loading" : u"");
    if (tab.key == m_currentKey) SyncNavigationButtons(tab);
}

void CClientUI::SyncNavigationButtons(const TabInfo& tab) {
    if (m_pBtnGoBack) m_pBtnGoBack->SetEnabled(tab.canGoBack);
    if (m_pBtnGoForward) m_pBtnGoForward->SetEnabled(tab.canGoForward);
}

void CClientUI::PostUpdateTitle() { PostMessage(m_pm.GetPaintWindow(), WM_UPDATE_TITLE, 0, 0); }

LRESULT CClientUI::HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (uMsg != WM_KEYDOWN) return 0;
    if (wParam == VK_TAB) {
        TabInfo* current = CurrentTab();
        if (current && m_pm.GetFocus() == current->webkit) {
            // The page moves its own focus; the skin's focus must stay where it is.
            TEventUI event;
            event.Type = UIEVENT_KEYDOWN;
            event.pSender = current->webkit;
            event.chKey = VK_TAB;
            event.wParam = VK_TAB;
            event.lParam = lParam;
            current->webkit->DoEvent(event);
            bHandled = true;
        }
    } else if (wParam == VK_RETURN) {
        CControlUI* focus = m_pm.GetFocus();
        if (focus && focus == m_pEditUrl) {
            NavigateTypedAddress();
        } else if (focus && focus == m_pEditSearch) {
            SearchTypedText();
        }
    }
    return 0;
}

void CClientUI::NavigateTypedAddress() {
    if (!m_pEditUrl) return;
    const std::u16string target = AddressBoxTarget(m_pEditUrl->GetText());
    if (TabInfo* current = CurrentTab()) {
        current->webkit->LoadURL(target);
        current->webkit->SetFocus();
    } else {
        NewTab(-1, true, target);
    }
}

void CClientUI::SearchTypedText() {
    NewTab(-1, true, ProductSearchUrl(m_pEditSearch ? m_pEditSearch->GetText() : u""));
}

void CClientUI::HandOverDownload(std::u16string url, std::u16string suggestedName) {
    if (g_pDownloadWnd) g_pDownloadWnd->AddDownload(std::move(url), std::move(suggestedName));
}

void CClientUI::ShowDownloadWindow() {
    if (g_pDownloadWnd) g_pDownloadWnd->ShowDownloadWindow();
}

const HistoryRow* CClientUI::CurrentItem() {
    TabInfo* current = CurrentTab();
    return current && m_itemPages ? m_itemPages->PageItem(current->webkit->GetBrowserId())
                                  : nullptr;
}
