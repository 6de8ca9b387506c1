#pragma once
// The frame's content: tab strip, navigation bar and web area. Keeps the tabs (a button and a
// browser view each, exactly one current) and turns clicks, keys and the engine's messages
// into operations on them. UI thread only: engine threads reach it through messages posted to
// the main window, which the frame hands on.
#include <memory>
#include <string>
#include <vector>

#include "dui/controls/container_ui.h"
#include "engine/engine_messages.h"
#include "store/history_thread.h"
#include "ui/browser_commands.h"
#include "ui/browser_settings.h"
#include "ui/find_bar.h"
#include "ui/item_page_controller.h"
#include "ui/list_badges_switch.h"
#include "ui/list_page_controller.h"
#include "ui/page_zoom.h"
#include "ui/promotion_copy.h"
#include "ui/tab_info.h"
#include "ui/tab_memory.h"

class CPaintManagerUI;
class CEditUI;

class CClientUI : public CContainerUI, public IDialogBuilderCallback {
public:
    // Loads the client skin into the frame's paint manager.
    CClientUI(CPaintManagerUI& pm, const BrowserSettings& settings);
    ~CClientUI() override;

    CControlUI* CreateControl(const std::u16string& className) override;
    // Lays the content out, then shares the tab strip out among the tab buttons.
    void SetPos(RECT rc, bool bNeedInvalidate = true) override;

    // Finds the named controls and arms the timer that opens the home page. Every finished item
    // lookup goes into the history.
    void BindControls(std::shared_ptr<CHistoryThread> history);

    // An index outside 0..count-1 appends; an empty url opens "about:blank". With a history
    // (the engine's bytes) the tab reopens that history instead of loading the url, which it
    // shows meanwhile. A tab not selected stays behind the current page and its focus.
    void NewTab(int index, bool select, const std::u16string& url,
                const std::string& history = std::string());
    void SelectTab(const std::u16string& key);
    // False when no tab has the key. Closing the last tab opens a blank one.
    bool CloseTab(const std::u16string& key);
    // Only when the program ends: every tab and the new-tab button go.
    void CloseAll();

    // Valid until the next tab is opened or closed; null when there is none.
    TabInfo* CurrentTab();
    TabInfo* TabByBrowserId(int browserId);
    int IndexOfKey(const std::u16string& key) const;
    int TabCount() const { return static_cast<int>(m_tabs.size()); }
    const std::vector<TabInfo>& Tabs() const { return m_tabs; }
    int TabWidth() const;

    void Notify(TNotifyUI& msg);
    // Window messages the frame does not consume; engine payloads are freed here in every case.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Key presses from the frame's message filter: Enter in the boxes, and the commands' keys
    // (handled, so that the page does not get them too).
    LRESULT HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Runs a command of the table (browser_commands.h); false when it had nothing to do.
    bool RunCommand(const CommandCall& call);
    // The zoom of the current page, in percent.
    int CurrentZoom() const;

    // The address box's text as an address or a web search, in the current tab.
    void NavigateTypedAddress();
    // The search box's text as a product search in a new tab.
    void SearchTypedText();

private:
    std::u16string NewKey(const std::u16string& url) const;
    void ApplyTabWidth();
    void OnEngineMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnLoadingState(TabInfo& tab, const BrowserLoadingState& state);
    void SyncNavigationButtons(const TabInfo& tab);
    // The open tabs as they would be reopened.
    TabSession Snapshot() const;
    // The tabs changed: they are written within a second.
    void SessionChanged();
    // Reopens tabs of the last run, after the current one.
    void Reopen(const TabSession& session);
    void ReopenClosedTab();
    void FocusAddressBox();
    void StepZoom(int steps);
    void SyncZoomSign();
    void SelectNeighbour(int offset);
    // The sign of the current tab's blocked pop-ups, and opening them when the user asks.
    void OnPopupBlocked(TabInfo& tab, std::u16string url);
    void SyncPopupSign(const TabInfo& tab);
    void OpenBlockedPopups();
    void PostUpdateTitle();
    // Where the engine's downloads go.
    void HandOverDownload(DownloadRequest request);
    void ShowDownloadWindow();
    // The item of the current tab's page, once its lookup has answered.
    const HistoryRow* CurrentItem();

    CPaintManagerUI& m_pm;
    BrowserSettings m_settings;
    std::vector<TabInfo> m_tabs;
    std::u16string m_blankUrl = u"about:blank";
    std::u16string m_currentKey;
    CControlUI* m_pBtnGoBack = nullptr;
    CControlUI* m_pBtnGoForward = nullptr;
    CControlUI* m_pBtnPopups = nullptr;
    CControlUI* m_pBtnRestore = nullptr;
    CEditUI* m_pEditUrl = nullptr;
    CEditUI* m_pEditSearch = nullptr;
    CContainerUI* m_pContainerTop = nullptr;
    CContainerUI* m_pContainerNav = nullptr;
    CContainerUI* m_pContainerTabs = nullptr;
    CContainerUI* m_pContainerWeb = nullptr;
    // Made with the controls, once the window to answer exists.
    std::unique_ptr<CItemPageController> m_itemPages;
    std::unique_ptr<CListPageController> m_listPages;
    std::unique_ptr<CListBadgesSwitch> m_listSwitch;
    std::unique_ptr<CFindBar> m_findBar;
    // Made with the controls; remembers nothing without a data directory.
    std::unique_ptr<CPageZoom> m_zoom;
    CTabMemory m_memory;
    bool m_sessionChanged = false;
    // Tabs opened behind the current one since it was selected: the next goes after them.
    int m_openedBehind = 0;
    CPromotionCopy m_promotion;
    std::shared_ptr<CHistoryThread> m_history;
};
