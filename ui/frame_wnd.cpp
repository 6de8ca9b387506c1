/*
 * Implements the browser's top-level window. InitWindow records the main handle, creates the
 * hidden download and history windows, binds the client area to the history thread, arms the
 * updater timer and starts the session thread. Messages go to the frame's own cases, then to the
 * client area, then to the base class; notifications reach the client area after the close-button
 * check. Ending runs in a fixed order: downloads stopped, tabs closed, history flushed, and only
 * then the quit message posted.
 */
#include "ui/frame_wnd.h"

#include <thread>

#include "dui/controls/label_ui.h"
#include "dui/core/window_api.h"
#include "engine/main_window.h"
#include "platform/diag.h"
#include "service/account_state.h"
#include "service/logger.h"
#include "service/session_query.h"
#include "service/text_utils.h"
#include "ui/client_ui.h"
#include "ui/internal/updater_launch.h"
#include "ui/promotion_text.h"
#include "ui/ui_messages.h"

CClientUI* g_pClientUI = nullptr;

namespace {

constexpr UINT_PTR kUpdaterTimer = 102;
// The first tab opens this long after start; the updater is started after it.
constexpr int kFirstTabDelayMs = 200;
constexpr char16_t kPromotionSlot[] = u"mm_240917355_31850462_72095318";

}  // namespace

CFrameWnd::CFrameWnd(const BrowserSettings& settings, DownloadDialogs downloadDialogs,
                     HistoryActions historyActions)
    : m_settings(settings),
      m_downloadDialogs(std::move(downloadDialogs)),
      m_historyActions(std::move(historyActions)),
      m_strTitleSuffix(FormatText(u" %s v%s", u"Pellora浏览器", settings.version)) {}

CFrameWnd::~CFrameWnd() = default;

std::u16string CFrameWnd::GetWindowClassName() const { return u"PelloraExplorerFrame"; }

std::u16string CFrameWnd::GetSkinFile() { return u"frame_wnd.xml"; }

// Called by the skin builder for each class name; only "ClientUI" is made here, with the frame's
// paint manager and settings, and any other name gets nullptr.
CControlUI* CFrameWnd::CreateControl(const std::u16string& className) {
    if (className == u"ClientUI") {
        DiagPrint("CreateControl ClientUI\n");
        return new CClientUI(m_pm, m_settings);
    }
    return nullptr;
}

void CFrameWnd::InitWindow() {
    g_hMainWnd = m_hWnd;
    SetIcon(101);
    // Lives as long as the process; it is hidden at once and shown for the first download.
    g_pDownloadWnd = new CDownloadWnd(m_downloadDialogs);
    g_pDownloadWnd->Create(nullptr, u"Pellora浏览器 - 下载管理", WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                           WS_EX_WINDOWEDGE);
    g_pDownloadWnd->ShowWindow(false, true);
    OpenHistory();
    m_pBackground = m_pm.FindControl(u"bg");
    m_pTitle = static_cast<CLabelUI*>(m_pm.FindControl(u"label_title"));
    g_pClientUI = static_cast<CClientUI*>(m_pm.FindControl(u"client"));
    // OpenHistory above must already have run, or the client area would be bound to a null history
    // thread.
    if (g_pClientUI) g_pClientUI->BindControls(m_history);
    if (!m_settings.updaterPath.empty())
        SetTimer(m_hWnd, kUpdaterTimer, kFirstTabDelayMs + m_settings.updaterDelayMs);
    StartSessionThread();
}

void CFrameWnd::OpenHistory() {
    // Its thread opens the file, so that a slow or damaged disk never holds the window.
    m_history = std::make_shared<CHistoryThread>(
        CHistoryThread::Options{m_settings.historyPath, m_settings.historyDays,
                                [](const std::u16string& line) { LogLine(line); },
                                static_cast<int64_t>(m_settings.listCacheMinutes) * 60 * 1000});
    HistoryActions actions = m_historyActions;
    // A caller-supplied opener is kept; otherwise items open in a new client-area tab, and nothing
    // happens while the client area does not exist.
    if (!actions.openInNewTab) {
        actions.openInNewTab = [](const std::u16string& url) {
            if (g_pClientUI) g_pClientUI->NewTab(-1, true, url);
        };
    }
    m_historyWnd = std::make_unique<CHistoryWnd>(
        m_history, PromotionTemplate(m_settings.promotionTemplate), std::move(actions));
    m_historyWnd->Create(nullptr, u"Pellora浏览器 - 浏览历史", WS_VISIBLE | WS_OVERLAPPEDWINDOW,
                         WS_EX_WINDOWEDGE);
    m_historyWnd->ShowWindow(false, true);
}

void CFrameWnd::StartSessionThread() {
    // Detached so the window never waits on the session query; the lambda captures nothing from
    // the frame.
    std::thread([] {
        SetServiceUserId(2);
        g_strPid.Set(kPromotionSlot);
        RefreshSession();
    }).detach();
}

void CFrameWnd::EndProgram() {
    // No partial file stays behind a download the end cut short.
    if (g_pDownloadWnd) g_pDownloadWnd->StopAll();
    if (g_pClientUI) g_pClientUI->CloseAll();
    // The rows still queued are written before the process ends.
    if (m_history) m_history->Close();
    PostQuitMessage(0);
}

bool CFrameWnd::UserAgreesToEnd() {
    const int running = g_pDownloadWnd ? g_pDownloadWnd->RunningCount() : 0;
    if (running == 0) return true;
    const std::u16string question = FormatText(u"有%d个下载正在进行，确定退出吗？", running);
    return m_downloadDialogs.messageBox(question, u"提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CFrameWnd::Notify(TNotifyUI& msg) {
    const std::u16string& name = msg.pSender ? msg.pSender->GetName() : std::u16string();
    if (msg.sType == DUI_MSGTYPE_CLICK && name == u"closebtn") {
        // A declined question returns without passing the click on, so neither the client area nor
        // the base class sees it.
        if (!UserAgreesToEnd()) return;
        EndProgram();
    }
    // Every other notification, and an agreed close, also reaches the client area and then the
    // base class.
    if (g_pClientUI) g_pClientUI->Notify(msg);
    WindowImplBase::Notify(msg);
}

LRESULT CFrameWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    switch (uMsg) {
        case WM_SIZE:
            // Maximized drops the one-pixel background inset and restored puts it back; minimized
            // and other sizes leave it unchanged.
            if (m_pBackground && wParam == SIZE_MAXIMIZED) {
                m_pBackground->SetAttribute(u"inset", u"0,0,0,0");
            } else if (m_pBackground && wParam == SIZE_RESTORED) {
                m_pBackground->SetAttribute(u"inset", u"1,1,1,1");
            }
            break;
        case WM_CLOSE: {
            const int tabs = g_pClientUI ? g_pClientUI->TabCount() : 0;
            DiagPrint("recv WM_CLOSE msg,web size:%d\n", tabs);
            // While any tab is open the close is swallowed, so a system close request cannot end
            // the program; the close button goes through EndProgram instead.
            if (tabs > 0) {
                bHandled = true;
                return 0;
            }
            break;
        }
        case WM_MOUSEMOVE:
            if (GetForegroundWindow() == m_hWnd && !GetFocus()) SetFocus(m_hWnd);
            break;
        case WM_NCLBUTTONDOWN:
            SetFocus(m_hWnd);
            break;
        case WM_UPDATE_TITLE:
            if (TabInfo* tab = g_pClientUI ? g_pClientUI->CurrentTab() : nullptr) {
                const std::u16string title = tab->pageTitle + m_strTitleSuffix;
                if (m_pTitle) m_pTitle->SetText(title);
                // The task bar and the window switcher show the current page too.
                SetWindowText(title);
            }
            bHandled = true;
            return 0;
        case WM_TOGGLE_FULL_SCREEN:
            ToggleFullScreen();
            bHandled = true;
            return 0;
        case WM_SHOW_HISTORY:
            if (m_historyWnd) m_historyWnd->ShowHistoryWindow();
            bHandled = true;
            return 0;
        case WM_END_PROGRAM:
            EndProgram();
            bHandled = true;
            return 0;
        case WM_TIMER:
            if (wParam == kUpdaterTimer) {
                KillTimer(m_hWnd, kUpdaterTimer);
                StartUpdater(m_settings.updaterPath, m_settings.updaterParams);
                bHandled = true;
                return 0;
            }
            break;
        default:
            break;
    }
    // The client area sees every message the switch did not return on, including WM_SIZE and
    // WM_MOUSEMOVE; setting bHandled there keeps it from the base class.
    if (g_pClientUI) g_pClientUI->HandleMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled) return 0;
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

LRESULT CFrameWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    // The client area gets keys first; whatever it does, Esc is then swallowed before the base
    // class.
    if (g_pClientUI) g_pClientUI->HandleKey(uMsg, wParam, lParam, bHandled);
    // Esc must never close the browser, wherever the focus is.
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) return 0;
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}
