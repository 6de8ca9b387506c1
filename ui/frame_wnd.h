#pragma once
// The browser's only top-level window. It builds the client area from its skin, starts the
// session query and, a few seconds after the first tab, the updater; it hands every message and
// notification it does not consume to the client area. Only "closebtn" ends the program: a
// close request while a tab is open is refused, and Esc never closes it. UI thread only.
#include <memory>
#include <string>

#include "dui/builder/window_impl_base.h"
#include "store/history_thread.h"
#include "ui/browser_settings.h"
#include "ui/download_wnd.h"
#include "ui/history_wnd.h"

class CClientUI;
class CControlUI;
class CLabelUI;

// The client area; null until the frame has initialised.
extern CClientUI* g_pClientUI;

class CFrameWnd : public WindowImplBase {
public:
    // The download window it creates asks the user through `downloadDialogs`, the history
    // window through `historyActions` (the frame opens the history's items in its tabs).
    explicit CFrameWnd(const BrowserSettings& settings,
                       DownloadDialogs downloadDialogs = DownloadDialogs(),
                       HistoryActions historyActions = HistoryActions());
    ~CFrameWnd() override;

    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    CControlUI* CreateControl(const std::u16string& className) override;

    // The history window, opened by the navigation bar's "浏览历史"; null before InitWindow.
    CHistoryWnd* HistoryWindow() const { return m_historyWnd.get(); }

protected:
    std::u16string GetWindowClassName() const override;
    std::u16string GetSkinFile() override;

private:
    // The history's thread and window.
    void OpenHistory();
    void StartSessionThread();
    // Closes every tab and ends the modal loop.
    void EndProgram();
    void ToggleFullScreen() { SetFullScreen(!IsFullScreen()); }
    // Asks before a close that would cut running downloads short; true when the program may
    // end.
    bool UserAgreesToEnd();

    BrowserSettings m_settings;
    DownloadDialogs m_downloadDialogs;
    HistoryActions m_historyActions;
    // Declared before the window, which goes first.
    std::shared_ptr<CHistoryThread> m_history;
    std::unique_ptr<CHistoryWnd> m_historyWnd;
    CControlUI* m_pBackground = nullptr;
    CLabelUI* m_pTitle = nullptr;
    std::u16string m_strTitleSuffix;
};
