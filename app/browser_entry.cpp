#include "browser_entry.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cef_init.h"
#include "diag.h"
#include "frame_wnd.h"
#include "main_window.h"
#include "paint_manager_ui.h"
#include "resource_manager.h"
#include "startup.h"
#include "termination_signals.h"
#include "text_utils.h"

namespace {

std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) line += ' ';
        line += argv[i];
    }
    return line;
}

// The frame lives as long as the process; the modal loop ends with "closebtn".
void RunFrameWindow(const BrowserSettings& settings) {
    auto* frame = new CFrameWnd(settings);
    // Created hidden and centred first, so that it does not jump when it is shown.
    g_hMainWnd = frame->Create(nullptr, u"Pellora浏览器", WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    frame->CenterWindow();
    EndOnTerminationSignals(frame->GetHWND());
    frame->ShowModal();
}

[[noreturn]] void ExitProcess(int code) {
    std::fflush(nullptr);
    // Like the original platform's process end: no destructor of the long-lived objects runs.
    _exit(code);
}

}  // namespace

int BrowserMain(int argc, char** argv) {
    // An engine sub-process (renderer, GPU...) runs nothing of the program.
    const int subProcessCode = CefExecuteProcess(argc, argv);
    if (subProcessCode >= 0) {
        DiagPrint("CefExecuteProcess exit code:%d\n", subProcessCode);
        return subProcessCode;
    }
    InitCef();
    DiagPrint("%s%s\n\n", WideToAnsi(u"CommandLine：").c_str(), CommandLine(argc, argv).c_str());
    // BrowserMain never returns, so argc outlives the application object that refers to it.
    CPaintManagerUI::SetInstance(argc, argv);
    LoadSkinResource(103);
    PrepareDirectories();
    OpenProgramLog();
    BrowserSettings settings = LoadConfiguration();
    PrepareUpdaterCommand(settings);
    RunFrameWindow(settings);
    CefShutdown();
    DiagPrint("ExitProcess\n");
    ExitProcess(0);
}
