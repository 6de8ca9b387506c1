#pragma once
// The updater's one window: it checks for a newer version, shows the notes, and runs the
// download and installation on a worker thread. Its tip line, start button, progress bar
// and log view are changed through IUpdateView from either thread; a worker's changes are
// posted to the window and carried out on the user-interface thread while the window exists.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "dui/builder/window_impl_base.h"
#include "updater/installer.h"
#include "updater/update_check.h"
#include "updater/update_view.h"

class CButtonUI;
class CLabelUI;
class CProgressUI;

// WM_UPDATE_LOG: the log view shows the whole log text. No arguments.
constexpr UINT WM_UPDATE_LOG = WM_USER + 1;
// WM_UPDATE_EXIT: the process ends with exit code 0, at once unless the installation
// directory is being written, then as soon as that is over. No arguments.
constexpr UINT WM_UPDATE_EXIT = WM_USER + 138;

// What the window is started with; the program passes its own, tests their own.
struct UpdateWndSetup {
    std::u16string commandLine;  // the whole command line, program path first
    std::u16string installDir;   // ends in "/"
    std::u16string tempDir;      // ends in "/"
    InstallActions actions;
    std::u16string downloadPage;
    // The whole update check ends after this.
    std::chrono::milliseconds checkTimeout{30000};
    // Certificates trusted for https instead of the system's (PEM); empty: the system's.
    std::u16string caFile;
};

// The setup of this process: its command line and directories, the real browser stop.
UpdateWndSetup UpdateWndSetupForThisProcess(int argc, char** argv);

class CUpdateWnd : public WindowImplBase, public IUpdateView {
public:
    explicit CUpdateWnd(UpdateWndSetup setup);
    ~CUpdateWnd() override;

    // IUpdateView; any thread.
    void SetTip(const std::u16string& text) override;
    void SetTipColor(uint32_t color) override;
    void SetStartButtonText(const std::u16string& text) override;
    void SetProgress(int percent) override;
    void AppendLog(const std::u16string& line) override;
    void SetInstalling(bool installing) override;
    void Close() override;

protected:
    std::u16string GetWindowClassName() const override;
    void InitWindow() override;
    std::u16string GetSkinFile() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
    void Notify(TNotifyUI& msg) override;

private:
    void OnStartClicked();
    // On the user-interface thread, once the check that a click started has ended.
    void OnCheckEnded(CheckOutcome outcome);
    void StartInstalling();
    // Runs the task now on the user-interface thread, else posts it to the window, which
    // drops it if the window is gone by then.
    void OnUiThread(std::function<void()> task);

    // The window's handle as workers read it: set before any worker starts and never again,
    // while m_hWnd is cleared on the user-interface thread when the window goes.
    HWND m_hReportTo = nullptr;
    CControlUI* m_pLogView = nullptr;
    CLabelUI* m_pTips = nullptr;
    CButtonUI* m_pStartButton = nullptr;
    CProgressUI* m_pProgress = nullptr;
    UpdateWndSetup m_setup;
    // Directories, version and download URL; the worker's entries. A check thread or the
    // worker uses it while it runs; the user-interface thread only when neither does.
    UpdateSession m_session;
    // Joined when the window goes: both end by themselves, the check within its time-out.
    std::thread m_checkThread;
    std::thread m_worker;

    std::mutex m_lock;  // guards the members below
    std::u16string m_strLogText;
    // A WM_UPDATE_LOG is on its way; later lines ride along with it.
    bool m_bLogPosted = false;
    // The worker is writing the installation directory; the window does not close.
    bool m_bInstalling = false;
    // WM_UPDATE_EXIT came while the worker was writing.
    bool m_bExitRequested = false;
};
