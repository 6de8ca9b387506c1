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
#include "platform/folders.h"
#include "updater/browser_stopper.h"
#include "updater/process_launch.h"
#include "updater/query_value.h"
#include "updater/update_check.h"
#include "updater/update_config.h"

namespace {

constexpr char16_t kDownloadPage[] = u"https://www.brisvanel.com/";
constexpr UINT kIconResource = 101;
constexpr int kDelayPings = 3;

void SendCloseToClass(const std::u16string& className) {
    if (HWND window = FindWindow(className)) SendMessage(window, WM_CLOSE);
}

}  // namespace

UpdateWndSetup UpdateWndSetupForThisProcess(int argc, char** argv) {
    UpdateWndSetup setup;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) setup.commandLine += u' ';
        setup.commandLine += FromNativePath(argv[i]);
    }
    setup.installDir = ExecutableDirectory();
    setup.tempDir = TempPath();
    setup.actions.stopBrowser = [] { StopBrowser(SendCloseToClass); };
    setup.actions.openPackage = [](const std::u16string& path) { OpenPackage(path); };
    setup.downloadPage = kDownloadPage;
    return setup;
}

CUpdateWnd::CUpdateWnd(UpdateWndSetup setup) : m_setup(std::move(setup)) {}

CUpdateWnd::~CUpdateWnd() = default;

std::u16string CUpdateWnd::GetWindowClassName() const { return u"PelloraUpdate"; }

std::u16string CUpdateWnd::GetSkinFile() { return u"update_wnd.xml"; }

void CUpdateWnd::InitWindow() {
    m_hReportTo = GetHWND();
    SetIcon(kIconResource);
    m_pLogView = m_pm.FindControl(u"richedit_text");
    if (m_pLogView) m_pLogView->SetText(u"等待操作...\r\n");
    m_pProgress = dynamic_cast<CProgressUI*>(m_pm.FindControl(u"progress_download"));
    m_pTips = dynamic_cast<CLabelUI*>(m_pm.FindControl(u"label_tips"));
    m_pStartButton = dynamic_cast<CButtonUI*>(m_pm.FindControl(u"btn_start_update"));
    if (m_pStartButton) m_pStartButton->SetText(u"检测更新");

    m_session.installDir = m_setup.installDir;
    m_session.tempDir = m_setup.tempDir;
    m_session.serverHost = ReadUpdateServer(m_setup.installDir);
    m_session.currentVersion = ReadInstalledVersion(m_setup.installDir);
    const std::u16string version = GetQueryValue(m_setup.commandLine, u"ver");
    if (!version.empty()) m_session.currentVersion = version;

    if (GetQueryValue(m_setup.commandLine, u"auto") == u"1" && !CheckUpdate(m_session, *this)) {
        WindowImplBase::Close(0);
    }
}

LRESULT CUpdateWnd::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM, bool& bHandled) {
    if (uMsg == WM_UPDATE_LOG) {
        std::u16string text;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            text = m_strLogText;
            m_bLogPosted = false;
        }
        if (m_pLogView) m_pLogView->SetText(text);
    } else if (uMsg == WM_UPDATE_EXIT) {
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
        } else if (name == u"closebtn") {
            OnCloseClicked();
        } else if (name == u"open_download_page") {
            ShellOpen(m_setup.downloadPage);
        }
    }
    WindowImplBase::Notify(msg);
}

void CUpdateWnd::OnStartClicked() {
    // Never enabled again, so that there is at most one worker.
    if (m_pStartButton) m_pStartButton->SetEnabled(false);
    if (m_session.downloadUrl.empty()) CheckUpdate(m_session, *this);
    if (m_session.downloadUrl.empty()) return;
    std::thread([this] { DownloadAndInstall(m_session, *this, m_setup.actions); }).detach();
}

void CUpdateWnd::OnCloseClicked() {
    std::u16string unpackDir;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        unpackDir = m_strUnpackDir;
    }
    if (!unpackDir.empty()) {
        RunDelayedCommand(DeferredCopyCommand(unpackDir, m_session.installDir), kDelayPings);
    }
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
    if (!m_bLogPosted) m_bLogPosted = ::PostMessage(m_hReportTo, WM_UPDATE_LOG);
}

void CUpdateWnd::SetUnpackDirectory(const std::u16string& directory) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_strUnpackDir = directory;
}

void CUpdateWnd::Close() { WindowImplBase::Close(0); }
