/*
 * Builds the window's setup from the running process and drives one update run. InitWindow first
 * recovers an interrupted install, then fills the session from setup, config file and the command
 * line's ver, and with auto=1 checks at once. A start click runs the check on its own thread and,
 * on an update outcome, starts the installing worker. IUpdateView calls are carried to the
 * user-interface thread; log lines gather under m_lock and are shown by one posted WM_UPDATE_LOG,
 * and the installing flag holds back closing and exit.
 */
#include "updater/window/update_wnd.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "dui/controls/button_ui.h"
#include "dui/controls/label_ui.h"
#include "dui/controls/progress_ui.h"
#include "dui/core/window_api.h"
#include "dui/desktop/shell_open.h"
#include "platform/codepage.h"
#include "platform/diag.h"
#include "platform/folders.h"
#include "platform/install_transaction.h"
#include "updater/browser_stopper.h"
#include "updater/process_launch.h"
#include "updater/query_value.h"
#include "updater/update_config.h"

namespace {

constexpr char16_t kDownloadPage[] = u"https://www.brisvanel.com/";
constexpr UINT kIconResource = 101;
// How long the browser has to end cleanly before it is ended by force.
constexpr std::chrono::seconds kBrowserGrace{10};

void SendCloseToClass(const std::u16string& className) {
    if (HWND window = FindWindow(className)) SendMessage(window, WM_CLOSE);
}

}  // namespace

UpdateWndSetup UpdateWndSetupForThisProcess(int argc, char** argv) {
    UpdateWndSetup setup;
    // Arguments are joined with single spaces, program path first, so later query lookups scan one
    // text.
    for (int i = 0; i < argc; ++i) {
        if (i > 0) setup.commandLine += u' ';
        setup.commandLine += FromNativePath(argv[i]);
    }
    setup.installDir = ExecutableDirectory();
    setup.tempDir = TempPath();
    setup.actions.stopBrowser = [] { StopBrowser(SendCloseToClass, kBrowserGrace); };
    setup.actions.openPackage = [](const std::u16string& path) { OpenPackage(path); };
    setup.downloadPage = kDownloadPage;
    return setup;
}

CUpdateWnd::CUpdateWnd(UpdateWndSetup setup) : m_setup(std::move(setup)) {}

CUpdateWnd::~CUpdateWnd() {
    if (m_checkThread.joinable()) m_checkThread.join();
    if (m_worker.joinable()) m_worker.join();
}

std::u16string CUpdateWnd::GetWindowClassName() const { return u"PelloraUpdate"; }

std::u16string CUpdateWnd::GetSkinFile() { return u"update_wnd.xml"; }

void CUpdateWnd::InitWindow() {
    // Taken here on the user-interface thread, before the check below or any click can start a
    // thread that reads it.
    m_hReportTo = GetHWND();
    SetIcon(kIconResource);
    m_pLogView = m_pm.FindControl(u"richedit_text");
    if (m_pLogView) m_pLogView->SetText(u"等待操作...\r\n");
    m_pProgress = dynamic_cast<CProgressUI*>(m_pm.FindControl(u"progress_download"));
    m_pTips = dynamic_cast<CLabelUI*>(m_pm.FindControl(u"label_tips"));
    m_pStartButton = dynamic_cast<CButtonUI*>(m_pm.FindControl(u"btn_start_update"));
    if (m_pStartButton) m_pStartButton->SetText(u"检测更新");

    // An install that the end of an earlier run interrupted is finished or undone first.
    const RecoveryReport recovery = RecoverInterruptedInstall(m_setup.installDir);
    if (!recovery.line.empty()) {
        DiagPrint(recovery.line + u"\n");
        AppendLog(recovery.line);
    }

    m_session.installDir = m_setup.installDir;
    m_session.tempDir = m_setup.tempDir;
    m_session.checkTimeout = m_setup.checkTimeout;
    m_session.caFile = m_setup.caFile;
    m_session.serverHost = ReadUpdateServer(m_setup.installDir);
    m_session.currentVersion = ReadInstalledVersion(m_setup.installDir);
    const std::u16string version = GetQueryValue(m_setup.commandLine, u"ver");
    // A ver on the command line overrides the file's version; an empty one keeps it.
    if (!version.empty()) m_session.currentVersion = version;

    // Before the window is first shown, so that it shows only when there is something to
    // install; the check's time-out bounds the wait.
    if (GetQueryValue(m_setup.commandLine, u"auto") == u"1" &&
        CheckUpdate(m_session, *this) != CheckOutcome::kUpdate) {
        // Both kNewest and kFailed close the window unseen; the check ran on this thread, so its
        // view calls took effect directly.
        WindowImplBase::Close(0);
    }
}

LRESULT CUpdateWnd::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
    if (uMsg == WM_CLOSE || uMsg == WM_UPDATE_EXIT) {
        std::unique_lock<std::mutex> lock(m_lock);
        // Ending the process now would leave the installation half written.
        if (m_bInstalling) {
            // An exit request is remembered so that SetInstalling(false) posts it again; a close
            // request is only refused, not remembered.
            m_bExitRequested |= uMsg == WM_UPDATE_EXIT;
            // Unlocked first: AppendLog takes m_lock itself, and a std::mutex cannot be locked
            // twice by one thread.
            lock.unlock();
            if (uMsg == WM_CLOSE) AppendLog(u"正在安装更新，完成后才能关闭本窗口");
            bHandled = true;
            return 0;
        }
    }
    if (uMsg == WM_UPDATE_LOG) {
        std::u16string text;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            text = m_strLogText;
            // Cleared together with the copy, so a line appended after this point posts a fresh
            // message.
            m_bLogPosted = false;
        }
        if (m_pLogView) m_pLogView->SetText(text);
    } else if (uMsg == WM_UPDATE_EXIT) {
        // _exit runs no destructors and flushes no stdio buffers, so they are flushed here; the
        // threads are never joined.
        std::fflush(nullptr);
        _exit(0);
    }
    bHandled = false;
    return 0;
}

void CUpdateWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender) {
        const std::u16string& name = msg.pSender->GetName();
        if (name == u"btn_start_update") {
            OnStartClicked();
        } else if (name == u"open_download_page") {
            ShellOpen(m_setup.downloadPage);
        }
    }
    WindowImplBase::Notify(msg);
}

void CUpdateWnd::OnStartClicked() {
    // Enabled again only after a check that failed, so that there is at most one worker.
    if (m_pStartButton) m_pStartButton->SetEnabled(false);
    // A download URL is set only by a check with an update outcome, such as the automatic one, so
    // the click goes straight to installing.
    if (!m_session.downloadUrl.empty()) {
        StartInstalling();
        return;
    }
    // The previous check thread has already posted its result; joining it first keeps the
    // assignment below from terminating the process.
    if (m_checkThread.joinable()) m_checkThread.join();
    // Off the user-interface thread: a slow server never stops the window.
    m_checkThread = std::thread([this] {
        const CheckOutcome outcome = CheckUpdate(m_session, *this);
        // The outcome goes to the user-interface thread through m_hReportTo, so the button and the
        // worker start are handled there.
        PostTask(m_hReportTo, [this, outcome] { OnCheckEnded(outcome); });
    });
}

void CUpdateWnd::OnCheckEnded(CheckOutcome outcome) {
    if (m_checkThread.joinable()) m_checkThread.join();
    if (outcome == CheckOutcome::kUpdate) {
        StartInstalling();
    } else if (outcome == CheckOutcome::kFailed && m_pStartButton) {
        m_pStartButton->SetEnabled(true);
    }
}

void CUpdateWnd::StartInstalling() {
    // Reached at most once per window: after an update outcome the button is never enabled again,
    // so m_worker is not reassigned while joinable.
    m_worker = std::thread([this] { DownloadAndInstall(m_session, *this, m_setup.actions); });
}

void CUpdateWnd::OnUiThread(std::function<void()> task) {
    if (IsUiThread()) {
        task();
    } else {
        PostTask(m_hReportTo, std::move(task));
    }
}

void CUpdateWnd::SetTip(const std::u16string& text) {
    OnUiThread([this, text] {
        if (m_pTips) m_pTips->SetText(text);
    });
}

void CUpdateWnd::SetTipColor(uint32_t color) {
    OnUiThread([this, color] {
        if (m_pTips) m_pTips->SetTextColor(color);
    });
}

void CUpdateWnd::SetStartButtonText(const std::u16string& text) {
    OnUiThread([this, text] {
        if (m_pStartButton) m_pStartButton->SetText(text);
    });
}

void CUpdateWnd::SetProgress(int percent) {
    OnUiThread([this, percent] {
        if (m_pProgress) m_pProgress->SetValue(percent);
    });
}

void CUpdateWnd::AppendLog(const std::u16string& line) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_strLogText += line + u"\r\n";
    // Only the first line since the log was last shown posts a message; later ones ride along. A
    // failed post leaves the flag false, so the next line tries again.
    if (!m_bLogPosted) m_bLogPosted = ::PostMessage(m_hReportTo, WM_UPDATE_LOG);
}

void CUpdateWnd::SetInstalling(bool installing) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bInstalling = installing;
    // Ending the install releases a WM_UPDATE_EXIT that arrived meanwhile; a refused WM_CLOSE is
    // not repeated.
    if (!installing && m_bExitRequested) ::PostMessage(m_hReportTo, WM_UPDATE_EXIT);
}

void CUpdateWnd::Close() { WindowImplBase::Close(0); }
