#include "app/browser_entry.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/install_recovery.h"
#include "app/startup.h"
#include "app/termination_signals.h"
#include "dui/controls/paint_manager_ui.h"
#include "dui/resources/resource_manager.h"
#include "engine/cef_init.h"
#include "engine/main_window.h"
#include "platform/diag.h"
#include "service/logger.h"
#include "service/text_utils.h"
#include "ui/engine_desktop.h"
#include "ui/frame_wnd.h"

namespace {

std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        line += argv[i];
    }
    return line;
}

[[noreturn]] void ExitProcess(int code) {
    std::fflush(nullptr);
    // Like the original platform's process end: no destructor of the long-lived objects runs.
    _exit(code);
}

}  // namespace

CFrameWnd* StartBrowserWindow(int& argc, char** argv) {
    InitCef(BrowserDesktopActions());
    DiagPrint("%s%s\n\n", WideToAnsi(u"CommandLine：").c_str(), CommandLine(argc, argv).c_str());
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);
    PrepareDirectories();
    OpenProgramLog();
    if (const std::u16string recovered = InstallRecoveryLine(); !recovered.empty()) {
        LogLine(recovered);
    }
    if (RendererSandboxUnavailable())
        LogLine(
            u"网页渲染进程的沙箱无法启用（以root运行或系统未开放用户命名空间），网页在沙箱外运行");
    BrowserSettings settings = LoadConfiguration();
    PrepareUpdaterCommand(settings);
    auto* frame = new CFrameWnd(settings);
    g_hMainWnd = frame->Create(nullptr, u"Pellora浏览器", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    frame->CenterWindow();
    // While the window's first tab waits for its timer.
    StartEngine();
    return frame;
}

int BrowserMain(int argc, char** argv) {
    // An engine sub-process (renderer, GPU...) runs nothing of the program.
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) {
        DiagPrint("CefExecuteProcess exit code:%d\n", subProcessCode);
        return subProcessCode;
    }
    RecoverInstallation(argv);
    // BrowserMain never returns, so argc outlives the application object that refers to it.
    CFrameWnd* frame = StartBrowserWindow(argc, argv);
    EndOnTerminationSignals(frame->GetHWND());
    // The modal loop ends with "closebtn".
    frame->ShowModal();
    CefShutdown();
    // Sign-ins and site data the engine still holds reach the disk here.
    CPaintManagerUI::Term();
    DiagPrint("ExitProcess\n");
    ExitProcess(0);
}
