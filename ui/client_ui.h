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
#include "ui/browser_settings.h"
#include "ui/item_page_controller.h"
#include "ui/promotion_copy.h"
#include "ui/tab_info.h"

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

    // An index outside 0..count-1 appends; an empty url opens "about:blank".
    void NewTab(int index, bool select, const std::u16string& url);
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
    // Key presses from the frame's message filter.
    LRESULT HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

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
    void PostUpdateTitle();
    // Where the engine's downloads go.
    void HandOverDownload(std::u16string url, std::u16string suggestedName);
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
    CEditUI* m_pEditUrl = nullptr;
    CEditUI* m_pEditSearch = nullptr;
    CContainerUI* m_pContainerTop = nullptr;
    CContainerUI* m_pContainerNav = nullptr;
    CContainerUI* m_pContainerTabs = nullptr;
    CContainerUI* m_pContainerWeb = nullptr;
    // Made with the controls, once the window to answer exists.
    std::unique_ptr<CItemPageController> m_itemPages;
    CPromotionCopy m_promotion;
    std::shared_ptr<CHistoryThread> m_history;
};
